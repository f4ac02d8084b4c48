// Throughput of the read and chunked-write bodies on one file, without the
// bridge: fs_read of the whole file and a save in 8 MiB chunks.
// Usage: fs_bridge <source-file> <target-file>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "drives/drive_table.hpp"
#include "fsops/io_read.hpp"
#include "fsops/io_write.hpp"

namespace {

// The steady clock is unaffected by changes to the system time, so a clock adjustment during a run
// cannot distort the figure.
double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fs_bridge <source> <target>\n");
    return 2;
  }
  const std::string source = argv[1], target = argv[2];
  auto t0 = std::chrono::steady_clock::now();
  auto bytes = tv::read_file(source, std::nullopt);
  double read_s = seconds_since(t0);
  if (!bytes.ok()) {
    std::fprintf(stderr, "read failed: %s\n", bytes.message().c_str());
    return 1;
  }
  // MB means 1024 * 1024 bytes here, for both printed rates.
  double mb = static_cast<double>(bytes->size()) / (1024.0 * 1024.0);
  std::printf("read_file            %8.3f s  %8.1f MB/s\n", read_s, mb / read_s);

  tv::DriveState drives{tv::DriveSources{}};
  const std::size_t chunk = 8388608;
  t0 = std::chrono::steady_clock::now();
  std::size_t offset = 0;
  // The test comes after the body so that an empty source still makes one write_chunk call: offset
  // 0, with both 0 > 0 false and 0 >= 0 true.
  do {
    // The end is clamped to the file's size, so the last piece may be short. A 20 MiB source goes
    // out as 0 to 8, 8 to 16 and 16 to 20 MiB; offset > 0 holds from the second piece on, end >=
    // size for the third alone. Copying each piece counts in the write time.
    std::size_t end = std::min(bytes->size(), offset + chunk);
    tv::Bytes piece(bytes->begin() + static_cast<std::ptrdiff_t>(offset),
                    bytes->begin() + static_cast<std::ptrdiff_t>(end));
    auto r = tv::write_chunk(
        drives, tv::WriteHdr{"C", drives.locate_on_drive(target)->path, "bench1", offset > 0, end >= bytes->size(), 0},
        piece);
    if (!r.ok()) {
      std::fprintf(stderr, "write failed: %s\n", r.message().c_str());
      return 1;
    }
    offset = end;
  } while (offset < bytes->size());
  double write_s = seconds_since(t0);
  std::printf("write_chunk (8 MiB)  %8.3f s  %8.1f MB/s  (flushed to disk)\n", write_s, mb / write_s);
  return 0;
}
