/*
 * Starts child processes with posix_spawn, waits for them against a deadline, and kills or
 * releases them. A Child owns its process until `reaped_` is set, which happens when its status is
 * collected, when it is stopped or when it is let go; destroying it earlier kills it. run_captured
 * joins these steps: it starts the child, reads its output to the end, then waits for its status,
 * all under one deadline. Descriptors are held by UniqueFd, so early returns close them.
 */
#include "processes/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace tv {

namespace {

using Clock = std::chrono::steady_clock;

// 0 means the deadline has passed; less than a whole millisecond left also counts as 0.
int millis_until(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return static_cast<int>(std::min<long long>(left, 60'000));
}

// The spawn attributes and file actions, released however start() leaves.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The pointers borrow from `texts`, which must outlive the spawn call. The closing null is what
// exec needs to find the end of the list.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (const auto& t : texts) out.push_back(const_cast<char*>(t.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

std::vector<std::string> environment_without(bool (*drop)(const std::string& name)) {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    // An entry without "=" is taken whole as the name, because find returns npos.
    std::string name = entry.substr(0, entry.find('='));
    if (!drop(name)) out.push_back(std::move(entry));
  }
  return out;
}

// `raw` is the status word from waitpid, not an exit code, so it has to go through the W macros.
bool ExitStatus::success() const { return WIFEXITED(raw) && WEXITSTATUS(raw) == 0; }

std::string ExitStatus::describe() const {
  if (WIFEXITED(raw)) return "exit status " + std::to_string(WEXITSTATUS(raw));
  if (WIFSIGNALED(raw)) return "signal " + std::to_string(WTERMSIG(raw));
  return "status " + std::to_string(raw);
}

// A name with a slash is returned as it is, unchecked. Otherwise the first executable regular file
// wins, and relative or empty entries are skipped: "/usr/bin:.:/opt/bin" searches two folders,
// never the current one.
Result<std::string> find_on_absolute_path(const std::string& name, const std::string& path_list) {
  if (name.empty()) return fail(os_error_text(ENOENT));
  if (name.find('/') != std::string::npos) return name;
  int error = ENOENT;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = path_list.find(':', start);
    std::string folder = path_list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty() && folder[0] == '/') {
      std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
      struct stat st {};
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        // Remembered while the search goes on, so a file found without execute permission is
        // reported as such and not as missing.
        error = EACCES;
      }
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return fail(os_error_text(error));
}

Result<std::string> find_on_absolute_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  // The fallback is for an unset PATH only; a PATH set to an empty string finds nothing.
  return find_on_absolute_path(name, path ? path : "/usr/local/bin:/usr/bin:/bin");
}

Result<Child> Child::start(const ChildSpec& spec) {
  if (spec.argv.empty() || spec.argv[0].empty()) return fail(os_error_text(ENOENT));

  int pipe_fds[2] = {-1, -1};
  if (spec.capture_stdout && ::pipe2(pipe_fds, O_CLOEXEC) != 0) return fail(os_error_text(errno));
  // These guards also close the child's ends in this process when start() returns. Were
  // `write_end` kept open here, a reader of the output would never see its end.
  UniqueFd read_end(pipe_fds[0]);
  UniqueFd write_end(pipe_fds[1]);
  int in_fds[2] = {-1, -1};
  if (spec.pipe_stdin && ::pipe2(in_fds, O_CLOEXEC) != 0) return fail(os_error_text(errno));
  UniqueFd child_in(in_fds[0]);
  UniqueFd our_in(in_fds[1]);

  SpawnSetup s;
  // Own process group (or session), default signal dispositions, nothing blocked.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  // Either way the child leads a process group whose id is its own pid, which stop() relies on
  // when it signals -pid.
  flags |= spec.new_session ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
  posix_spawnattr_setflags(&s.attr, flags);
  posix_spawnattr_setpgroup(&s.attr, 0);
  posix_spawnattr_setsigdefault(&s.attr, &all);
  posix_spawnattr_setsigmask(&s.attr, &none);

  if (spec.pipe_stdin) {
    posix_spawn_file_actions_adddup2(&s.actions, child_in.get(), 0);
  } else {
    posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (spec.capture_stdout) {
    // The duplicate does not inherit close-on-exec, so descriptor 1 survives the exec while the
    // original pipe ends do not.
    posix_spawn_file_actions_adddup2(&s.actions, write_end.get(), 1);
  } else {
    posix_spawn_file_actions_addopen(&s.actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&s.actions, 2, "/dev/null", O_WRONLY, 0);
  // Only 0 to 2 reach the child, whatever this process has open without
  // close-on-exec (a library's descriptor, a pipe of another child).
  posix_spawn_file_actions_addclosefrom_np(&s.actions, 3);
  // Runs in the child before the exec, so a relative program path is resolved against the new
  // folder.
  if (!spec.cwd.empty()) posix_spawn_file_actions_addchdir_np(&s.actions, spec.cwd.c_str());

  auto argv = pointers(spec.argv);
  auto envp = pointers(spec.env);
  pid_t pid = -1;
  // Without `program`, argv[0] is looked up along this process's own PATH, not one given in
  // `spec.env`.
  int rc = spec.program.empty()
               ? posix_spawnp(&pid, spec.argv[0].c_str(), &s.actions, &s.attr, argv.data(), envp.data())
               : posix_spawn(&pid, spec.program.c_str(), &s.actions, &s.attr, argv.data(), envp.data());
  // posix_spawn returns the error number itself; errno is not the place to look.
  if (rc != 0) return fail(os_error_text(rc));

  Child child;
  child.pid_ = pid;
  child.reaped_ = false;
  child.out_ = std::move(read_end);
  child.in_ = std::move(our_in);
  // May fail, for instance on a kernel without the call. wait_until then falls back to short
  // sleeps.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    child.pidfd_ = UniqueFd(pidfd);
  }
  return child;
}

// The source is left marked as reaped with pid -1, so its destructor kills nothing.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      reaped_(std::exchange(other.reaped_, true)),
      out_(std::move(other.out_)),
      in_(std::move(other.in_)),
      pidfd_(std::move(other.pidfd_)) {}

Child::~Child() {
  if (!reaped_) stop();
}

// Empty when the deadline passes, or when the status was already collected. A timeout leaves the
// child running, and the caller decides what follows. The status is checked before the clock, so a
// child that has ended is reported even after the deadline.
std::optional<ExitStatus> Child::wait_until(Clock::time_point deadline) {
  if (reaped_) return std::nullopt;
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      return ExitStatus{status};
    }
    if (r < 0 && errno != EINTR) {
      // Reaped elsewhere: nothing is left to wait for.
      reaped_ = true;
      // Raw -1 reads as neither an exit nor a signal: success() is false and describe() gives
      // "status -1".
      return ExitStatus{-1};
    }
    int wait_ms = millis_until(deadline);
    if (wait_ms == 0) return std::nullopt;
    // A pidfd becomes readable when the process ends, so this wakes at once; without one, the loop
    // looks again at least every 10 ms or so.
    if (pidfd_) {
      pollfd p{pidfd_.get(), POLLIN, 0};
      ::poll(&p, 1, wait_ms);
    } else {
      ::usleep(static_cast<useconds_t>(std::min(wait_ms, 10)) * 1000);
    }
  }
}

// Signals the whole group, so helpers the child started there end too. The signals go out before
// waitpid, while the unreaped pid cannot yet belong to another process. The wait then blocks until
// the child is gone.
void Child::stop() {
  if (reaped_) return;
  in_.reset();
  out_.reset();
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

void Child::let_go() {
  if (reaped_) return;
  in_.reset();
  out_.reset();
  pidfd_.reset();
  pid_t pid = pid_;
  // Keeps the destructor from killing a child meant to go on running.
  reaped_ = true;
  // The thread collects the status so that no zombie stays behind. It copies the pid because the
  // Child may be destroyed first.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// A failing exit status is still a normal result, found in `status`; an error is returned only
// when the child cannot be started.
Result<Captured> run_captured(const ChildSpec& spec, std::size_t limit, std::chrono::milliseconds time_limit) {
  auto deadline = Clock::now() + time_limit;
  ChildSpec capturing = spec;
  capturing.capture_stdout = true;
  TV_TRY(Child child, Child::start(capturing));

  Captured out;
  std::vector<std::uint8_t> buffer(64 * 1024);
  for (;;) {
    pollfd p{child.output().get(), POLLIN, 0};
    int ready = ::poll(&p, 1, millis_until(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      child.stop();
      out.end = Captured::End::timed_out;
      return out;
    }
    ssize_t n = ::read(child.output().get(), buffer.data(), buffer.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A read of 0 comes once every holder of the pipe's write end has closed it, including
    // processes that inherited it from the child.
    if (n <= 0) break;
    out.output.insert(out.output.end(), buffer.begin(), buffer.begin() + n);
    // Exactly `limit` bytes are accepted and one more is too much. The output is then dropped
    // entirely, whereas a timeout keeps what was read so far.
    if (out.output.size() > limit) {
      child.stop();
      out.output.clear();
      out.output.shrink_to_fit();
      out.end = Captured::End::too_much;
      return out;
    }
  }
  child.output().reset();
  // A child can close its output and keep running, so the wait gets what is left of the same
  // deadline.
  auto status = child.wait_until(deadline);
  if (!status) {
    child.stop();
    out.end = Captured::End::timed_out;
    return out;
  }
  out.status = *status;
  return out;
}

}  // namespace tv
