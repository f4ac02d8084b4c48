#include "fsops/io_read.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <new>

#include "drives/io_error.hpp"
#include "fsops/io_fd.hpp"

namespace tv {

namespace {

constexpr std::uint64_t kGrowStep = 1024 * 1024;

// Opens a file for reading without ever blocking on a FIFO or a device, and
// refuses anything that is not a regular file: a pipe or /dev/zero would
// otherwise hold a worker or fill memory without end.
Result<UniqueFd> open_regular(const std::string& path, struct stat& st) {
  UniqueFd fd = open_fd(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!fd) return fail(io_error_text(errno));
  if (::fstat(fd.get(), &st) != 0) return fail(io_error_text(errno));
  if (S_ISDIR(st.st_mode)) return fail("Is a folder");
  if (!S_ISREG(st.st_mode)) return fail("Not a regular file");
  return fd;
}

// Reads from `offset` until end of file or `want` bytes (nullopt: no bound).
// The buffer starts at `reserve` bytes and grows as the data comes.
Result<Bytes> read_span(int fd, std::uint64_t offset, std::optional<std::uint64_t> want, std::uint64_t reserve) {
  Bytes out;
  try {
    out.reserve(static_cast<std::size_t>(std::min(reserve, kMaxReadReserve)));
    std::uint64_t done = 0;
    while (!want || done < *want) {
      if (out.size() == out.capacity()) {
        std::uint64_t grow = std::max<std::uint64_t>(kGrowStep, out.size() / 2);
        out.reserve(static_cast<std::size_t>(out.size() + grow));
      }
      std::uint64_t room = out.capacity() - out.size();
      if (want) room = std::min(room, *want - done);
      std::size_t at = out.size();
      out.resize(at + static_cast<std::size_t>(room));
      ssize_t n = ::pread(fd, out.data() + at, static_cast<std::size_t>(room), static_cast<off_t>(offset + done));
      if (n < 0) {
        int err = errno;
        out.resize(at);
        if (err == EINTR) continue;
        return fail(io_error_text(err));
      }
      out.resize(at + static_cast<std::size_t>(n));
      if (n == 0) break;
      done += static_cast<std::uint64_t>(n);
    }
  } catch (const std::bad_alloc&) {
    return fail(io_error_text(ENOMEM));
  } catch (const std::length_error&) {
    return fail(io_error_text(ENOMEM));
  }
  return out;
}

}  // namespace

Result<Bytes> read_file(const std::string& path, std::optional<std::uint64_t> limit) {
  struct stat st {};
  TV_TRY(UniqueFd fd, open_regular(path, st));
  auto size = static_cast<std::uint64_t>(st.st_size);
  if (limit && *limit == 0) return Bytes{};
  std::uint64_t reserve = limit ? std::min(*limit, size) : size;
  // One byte more than the size lets the first pass see the end of file
  // without growing the buffer.
  if (!limit) reserve = size + 1;
  return read_span(fd.get(), 0, limit, reserve);
}

Result<Bytes> read_file_range(const std::string& path, std::uint64_t offset, std::uint64_t len) {
  struct stat st {};
  TV_TRY(UniqueFd fd, open_regular(path, st));
  auto size = static_cast<std::uint64_t>(st.st_size);
  if (len == 0 || offset >= size) return Bytes{};
  std::uint64_t want = std::min(len, size - offset);
  return read_span(fd.get(), offset, want, want);
}

}  // namespace tv
