// Times the hash and copy bodies on one file and prints the figures.
// Usage: fs_hash_copy FILE COPY_TARGET
#include <chrono>
#include <cstdio>

#include "fsops/tree_copy.hpp"
#include "fsops/tree_hash.hpp"

namespace {

// Ignores what a message says and only counts it, for the figure printed after the copy.
class CountingSink : public tv::ChannelSink {
 public:
  void send(const tv::Json&) override { ++messages; }
  int messages = 0;
};

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE COPY_TARGET\n", argv[0]);
    return 2;
  }
  // Both calls share this flag, and main leaves it false throughout.
  auto flag = std::make_shared<std::atomic<bool>>(false);

  auto t0 = std::chrono::steady_clock::now();
  auto h = tv::hash_file(argv[1], flag);
  double hash_s = seconds_since(t0);
  if (!h.ok()) {
    std::fprintf(stderr, "hash failed: %s\n", h.message().c_str());
    return 1;
  }
  // The size comes from the hash result, and the copy's rate reuses it because both calls read the
  // same file.
  double mib = static_cast<double>(h->size) / (1 << 20);
  std::printf("fs_hash  %.3f s  %8.1f MiB/s  sha256 %s  sha1 %s\n", hash_s, mib / hash_s, h->sha256.c_str(),
              h->sha1.c_str());

  // Held by a shared pointer so the count can still be read once the temporary Channel is gone.
  auto sink = std::make_shared<CountingSink>();
  t0 = std::chrono::steady_clock::now();
  // The hash has just read this file, so the source may already be in the system's page cache and
  // the copy time need not include reading the disk.
  auto c = tv::copy_file_with_progress(argv[1], argv[2], flag, tv::Channel(sink));
  double copy_s = seconds_since(t0);
  if (!c.ok()) {
    std::fprintf(stderr, "copy failed: %s\n", c.message().c_str());
    return 1;
  }
  std::printf("fs_copy  %.3f s  %8.1f MiB/s  %d progress messages\n", copy_s, mib / copy_s, sink->messages);
  return 0;
}
