// Times the back end's line count over one file and prints the figures.
// Usage: linescan FILE [utf-8|utf-16le|utf-16be]
#include <sys/stat.h>

#include <chrono>
#include <cstdio>

#include "fsops/io_linescan.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [encoding]\n", argv[0]);
    return 2;
  }
  struct stat st {};
  // A file that cannot be examined ends the run with status 1 and no message.
  if (::stat(argv[1], &st) != 0) return 1;
  tv::LineScanJob job;
  // The size taken here is both the end of the job and the byte count behind the printed rate.
  job.to = static_cast<std::uint64_t>(st.st_size);
  job.unit = tv::line_unit_of(argc > 2 ? argv[2] : "utf-8");
  auto flag = std::make_shared<std::atomic<bool>>(false);
  // Keeps the fastest of three runs, since the first may have to wait for the disk; the counts
  // come from the last run.
  double best = 1e9;
  tv::LineScanResult result;
  for (int run = 0; run < 3; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    auto r = tv::scan_lines(argv[1], job, flag, tv::Channel());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!r.ok()) {
      std::fprintf(stderr, "scan failed: %s\n", r.message().c_str());
      return 1;
    }
    result = std::move(*r);
    if (s < best) best = s;
  }
  // MB is 1,000,000 bytes here: 500,000,000 bytes in 0.25 s print as 2000 MB/s.
  std::printf("fs_scan_lines %.4f s %.0f MB/s %llu breaks %zu marks\n", best, job.to / best / 1e6,
              static_cast<unsigned long long>(result.breaks), result.marks.size());
  return 0;
}
