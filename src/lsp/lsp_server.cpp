#include "lsp/lsp_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "core/os_error.hpp"

namespace tv {

namespace {

std::string write_failure(int error) { return "Cannot write to the language server: " + os_error_text(error); }

constexpr int kServerPipeSize = 1 << 20;

// A write to a pipe whose reader is gone raises SIGPIPE in the writing
// thread. Blocked here, it never ends the editor; a pending one is taken
// back after the failed write.
void block_broken_pipe_signal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void drop_pending_broken_pipe_signal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  timespec none{};
  while (sigtimedwait(&set, nullptr, &none) == SIGPIPE) {
  }
}

}  // namespace

Result<std::shared_ptr<LspServer>> LspServer::start(const std::vector<std::string>& cmd, const std::string& cwd,
                                                    Channel out, const LspLimits& limits) {
  if (cmd.empty() || cmd[0].empty()) return fail("No language server command");
  const std::string& program = cmd[0];
  auto path = find_on_absolute_path(program);
  if (!path) return fail("Cannot start " + program + ": " + path.message());

  ChildSpec spec;
  spec.argv = cmd;
  spec.program = *path;
  spec.env = environment_without([](const std::string&) { return false; });
  spec.pipe_stdin = true;
  spec.capture_stdout = true;
  spec.cwd = cwd;
  auto child = Child::start(spec);
  if (!child) return fail("Cannot start " + program + ": " + child.message());

  UniqueFd input = std::move(child->input());
  if (!input) return fail("No stdin for the language server");
  UniqueFd output = std::move(child->output());
  if (!output) return fail("No stdout for the language server");
  ::fcntl(input.get(), F_SETFL, ::fcntl(input.get(), F_GETFL) | O_NONBLOCK);
  // A larger pipe lets a long message through in fewer, larger reads, with
  // fewer turns between the server and the reader. Best effort: the system
  // may allow less.
  (void)::fcntl(output.get(), F_SETPIPE_SZ, kServerPipeSize);
  UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake) return fail("Cannot start " + program + ": " + os_error_text(errno));

  std::shared_ptr<LspServer> server(new LspServer(std::move(child.value()), std::move(input), std::move(wake), limits));
  server->writer_ = std::thread([raw = server.get()] { raw->writer_loop(); });

  // The reader owns the output and ends by itself; it keeps only a weak
  // handle, so a server that is gone is not kept alive by its reader.
  std::weak_ptr<LspServer> weak = server;
  std::thread([weak, out = std::move(out), output = std::move(output), reader = limits.reader]() mutable {
    read_server_output(
        out, std::move(output),
        [&weak] {
          if (auto s = weak.lock()) s->mark_broken(EPIPE);
        },
        reader);
  }).detach();
  return server;
}

LspServer::LspServer(Child child, UniqueFd input, UniqueFd wake, const LspLimits& limits)
    : child_(std::move(child)), pid_(child_.pid()), input_(std::move(input)), wake_(std::move(wake)), limits_(limits) {}

LspServer::~LspServer() { stop(); }

Status LspServer::write(std::string json) {
  Frame frame{"Content-Length: " + std::to_string(json.size()) + "\r\n\r\n", std::move(json)};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (broken_) return fail(write_failure(broken_));
    if (queued_ + frame.size() <= limits_.max_queued) {
      queued_ += frame.size();
      queue_.push_back(std::move(frame));
      ready_.notify_one();
      return {};
    }
  }
  // The server has left this much of its input unread: it is stuck.
  stop();
  return fail("Cannot write to the language server: it stopped reading its input and was stopped");
}

void LspServer::mark_broken(int error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!broken_) broken_ = error;
    queue_.clear();
    queued_ = 0;
  }
  ready_.notify_all();
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_.get(), &one, sizeof one);
}

void LspServer::writer_loop() {
  block_broken_pipe_signal();
  for (;;) {
    Frame frame;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [&] { return stopping_ || broken_ || !queue_.empty(); });
      if (stopping_ || broken_) return;
      frame = std::move(queue_.front());
      queue_.pop_front();
    }
    int error = 0;
    Sent sent = write_frame(frame, error);
    if (sent == Sent::stopping) return;
    if (sent == Sent::failed) {
      drop_pending_broken_pipe_signal();
      mark_broken(error);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    queued_ -= std::min(queued_, frame.size());
  }
}

LspServer::Sent LspServer::write_frame(const Frame& frame, int& error) {
  std::size_t done = 0;
  const std::size_t total = frame.size();
  while (done < total) {
    iovec parts[2];
    int count = 0;
    if (done < frame.header.size()) {
      parts[count++] = {const_cast<char*>(frame.header.data()) + done, frame.header.size() - done};
      parts[count++] = {const_cast<char*>(frame.body.data()), frame.body.size()};
    } else {
      std::size_t at = done - frame.header.size();
      parts[count++] = {const_cast<char*>(frame.body.data()) + at, frame.body.size() - at};
    }
    ssize_t n = ::writev(input_.get(), parts, count);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The pipe is full: wait for room, or for stop() or the end.
      pollfd waits[2] = {{input_.get(), POLLOUT, 0}, {wake_.get(), POLLIN, 0}};
      if (::poll(waits, 2, -1) < 0 && errno != EINTR) {
        error = errno;
        return Sent::failed;
      }
      if (waits[1].revents & POLLIN) return Sent::stopping;
      continue;
    }
    error = n < 0 ? errno : EPIPE;
    return Sent::failed;
  }
  return Sent::done;
}

void LspServer::stop() {
  std::lock_guard<std::mutex> once(stop_mutex_);
  if (stopped_) return;
  stopped_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    if (!broken_) broken_ = EPIPE;
    queue_.clear();
    queued_ = 0;
  }
  ready_.notify_all();
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_.get(), &one, sizeof one);
  if (writer_.joinable()) {
    if (writer_.get_id() == std::this_thread::get_id()) {
      writer_.detach();
    } else {
      writer_.join();
    }
  }
  // The server sees the end of its input, then it and everything it
  // started is killed and reaped.
  input_.reset();
  child_.stop();
}

}  // namespace tv
