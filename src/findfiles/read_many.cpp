#include "findfiles/read_many.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "findfiles/special_fs.hpp"

namespace tv {

namespace {

void put_le(Bytes& out, std::size_t at, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Appends the file's bytes to `out`, at most `largest` of them; answers
// the count, or a marker when the file cannot be read or holds more.
std::int64_t append_file(const std::string& path, std::uint64_t largest, Bytes& out) {
  struct stat st {};
  UniqueFd fd = open_regular_at(AT_FDCWD, path.c_str(), st, true);
  if (!fd) return kReadManyUnreadable;
  if (static_cast<std::uint64_t>(st.st_size) > largest) return kReadManyTooLarge;
  std::size_t start = out.size();
  // One byte past the size shows the end without a second read; a file
  // that grew meanwhile grows the room.
  std::size_t room = static_cast<std::size_t>(st.st_size) + 1;
  std::size_t have = 0;
  for (;;) {
    if (have == room) {
      if (have > largest) break;
      room *= 2;
    }
    out.resize(start + room);
    ssize_t n = ::read(fd.get(), out.data() + start + have, room - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.resize(start);
      return kReadManyUnreadable;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > largest) {
    out.resize(start);
    return kReadManyTooLarge;
  }
  out.resize(start + have);
  return static_cast<std::int64_t>(have);
}

}  // namespace

Result<Bytes> fs_read_many(DriveState& drives, const std::string& drive,
                           const std::vector<std::vector<std::string>>& paths, std::uint64_t largest,
                           std::uint64_t budget) {
  std::vector<std::string> real;
  real.reserve(paths.size());
  for (const auto& segments : paths) {
    TV_TRY(std::string p, drives.resolve_drive_path(drive, segments));
    real.push_back(std::move(p));
  }
  std::size_t head = 4 + 8 * real.size();
  Bytes out(head);
  put_le(out, 0, real.size(), 4);
  for (std::size_t i = 0; i < real.size(); ++i) {
    std::int64_t size = out.size() - head >= budget ? kReadManyLeft : append_file(real[i], largest, out);
    put_le(out, 4 + 8 * i, static_cast<std::uint64_t>(size), 8);
  }
  return out;
}

}  // namespace tv
