// Times the language-server reader on framed output that `cat` writes into
// a pipe: many small messages and one large one, beside a plain read of the
// same pipe that only counts the bytes. Prints the figures.
// Usage: lsp FRAMES_FILE EXPECTED_MESSAGES
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "processes/child_process.hpp"
#include "lsp/lsp_reader.hpp"

namespace {

class CountingSink : public tv::ChannelSink {
 public:
  void send(const tv::Json& message) override {
    messages += 1;
    bytes += message.get_ref<const std::string&>().size();
  }
  // A large text arrives in its memory file, as the page's channel takes it.
  void send_text_file(tv::FileSpan file, std::size_t) override {
    messages += 1;
    bytes += file.length();
  }
  std::size_t messages = 0;
  std::size_t bytes = 0;
};

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

tv::Child cat(const std::string& file) {
  tv::ChildSpec spec;
  spec.argv = {"cat", file};
  spec.env = tv::environment_without([](const std::string&) { return false; });
  spec.capture_stdout = true;
  auto child = tv::Child::start(spec);
  if (!child) {
    std::fprintf(stderr, "cannot start cat: %s\n", child.message().c_str());
    std::exit(1);
  }
  return std::move(child.value());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FRAMES_FILE EXPECTED_MESSAGES\n", argv[0]);
    return 2;
  }
  std::string file = argv[1];
  std::size_t expected = std::stoul(argv[2]);
  auto forever = std::chrono::steady_clock::now() + std::chrono::hours(1);

  double best_reader = 1e9, best_plain = 1e9;
  std::size_t bytes = 0, messages = 0;
  for (int run = 0; run < 5; ++run) {
    auto sink = std::make_shared<CountingSink>();
    auto t0 = std::chrono::steady_clock::now();
    tv::Child child = cat(file);
    tv::read_server_output(tv::Channel(sink), std::move(child.output()));
    child.wait_until(forever);
    best_reader = std::min(best_reader, seconds_since(t0));
    messages = sink->messages - 1;  // the exit notice
    if (messages != expected) {
      std::fprintf(stderr, "read %zu messages, expected %zu\n", messages, expected);
      return 1;
    }

    t0 = std::chrono::steady_clock::now();
    tv::Child plain = cat(file);
    std::vector<char> buffer(64 * 1024);
    bytes = 0;
    for (ssize_t n; (n = ::read(plain.output().get(), buffer.data(), buffer.size())) > 0;) bytes += n;
    plain.wait_until(forever);
    best_plain = std::min(best_plain, seconds_since(t0));
  }
  std::printf("read_server_output  %zu messages  %zu bytes  %.4f s  %.0f MB/s\n", messages, bytes, best_reader,
              bytes / best_reader / 1e6);
  std::printf("cat into a pipe, bytes counted  %.4f s  %.0f MB/s\n", best_plain, bytes / best_plain / 1e6);
  std::printf("ratio read_server_output / cat pipe  %.2f\n", best_reader / best_plain);
  return 0;
}
