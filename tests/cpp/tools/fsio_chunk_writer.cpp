// Saves files in chunks the way the page does, so a test can kill it at any
// point of a save and look at what is left on disk.
//
//   fsio_chunk_writer pause <target> <tag> <chunks> <chunk-bytes> <fill>
//       prints "chunk N" after every chunk but the last and waits for a line
//       on standard input before sending the next one
//   fsio_chunk_writer big <target> <tag> <chunk-bytes> <fill>
//       writes one huge chunk, printing "writing" while it is under way,
//       then commits with a second
//   fsio_chunk_writer loop <target> <chunks> <chunk-bytes>
//       saves the file over and over, alternately all "A" and all "B",
//       printing "saved N" after each commit
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "../fsio_support.hpp"
#include "drives/drive_table.hpp"
#include "fsops/io_write.hpp"

namespace {

// Every chunk travels as the page's do: a sealed memory file with its bytes.
bool send(tv::DriveState& d, const std::string& target, const std::string& tag, bool append, bool last,
          const tv::Bytes& chunk) {
  tv::SharedBytes body = tvtest::sealed_bytes(std::string(chunk.begin(), chunk.end()));
  auto r = tv::write_shared_chunk(d, tv::WriteHdr{"C", d.locate_on_drive(target)->path, tag, append, last, 0}, body);
  if (!r.ok()) std::fprintf(stderr, "write failed: %s\n", r.message().c_str());
  return r.ok();
}

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  tv::DriveSources sources;
  tv::DriveState drives(sources);
  if (a.size() == 6 && a[0] == "pause") {
    int chunks = std::atoi(a[3].c_str());
    tv::Bytes chunk(std::strtoull(a[4].c_str(), nullptr, 10), static_cast<std::uint8_t>(a[5][0]));
    for (int i = 0; i < chunks; ++i) {
      if (!send(drives, a[1], a[2], i > 0, i == chunks - 1, chunk)) return 1;
      if (i < chunks - 1) {
        say("chunk " + std::to_string(i + 1));
        std::string line;
        if (!std::getline(std::cin, line)) return 0;
      }
    }
    say("done");
    return 0;
  }
  if (a.size() == 5 && a[0] == "big") {
    tv::Bytes chunk(std::strtoull(a[3].c_str(), nullptr, 10), static_cast<std::uint8_t>(a[4][0]));
    // The chunk goes out on a second thread; this one says "writing" as soon
    // as the part file has some but not all of it, so a kill lands mid-chunk.
    bool ok = true;
    std::thread writer([&] { ok = send(drives, a[1], a[2], false, false, chunk); });
    const std::string part = a[1] + ".qm-part-" + a[2];
    while (true) {
      struct stat st {};
      if (::stat(part.c_str(), &st) == 0 && st.st_size > 0) {
        if (static_cast<std::size_t>(st.st_size) < chunk.size()) say("writing");
        break;
      }
      ::usleep(200);
    }
    writer.join();
    if (!ok || !send(drives, a[1], a[2], true, true, chunk)) return 1;
    say("done");
    return 0;
  }
  if (a.size() == 4 && a[0] == "loop") {
    int chunks = std::atoi(a[2].c_str());
    std::size_t size = std::strtoull(a[3].c_str(), nullptr, 10);
    for (unsigned n = 1;; ++n) {
      tv::Bytes chunk(size, n % 2 ? 'A' : 'B');
      std::string tag = "loop" + std::to_string(n);
      for (int i = 0; i < chunks; ++i)
        if (!send(drives, a[1], tag, i > 0, i == chunks - 1, chunk)) return 1;
      say("saved " + std::to_string(n));
    }
  }
  std::fprintf(stderr, "usage: fsio_chunk_writer pause|big|loop ...\n");
  return 2;
}
