#include "fsops/io_read.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "drives/io_error.hpp"
#include "fsops/io_fd.hpp"

namespace tv {

namespace {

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

// Memory the system can still hand out without swapping (MemAvailable), or
// nothing when it cannot tell.
std::optional<std::uint64_t> available_memory() {
  UniqueFd fd = open_fd("/proc/meminfo", O_RDONLY);
  if (!fd) return std::nullopt;
  char buf[4096];
  ssize_t n = ::read(fd.get(), buf, sizeof buf - 1);
  if (n <= 0) return std::nullopt;
  buf[n] = '\0';
  const char* line = std::strstr(buf, "MemAvailable:");
  if (!line) return std::nullopt;
  unsigned long long kib = std::strtoull(line + 13, nullptr, 10);
  return static_cast<std::uint64_t>(kib) * 1024u;
}

// Reads from `offset` until end of file or `want` bytes (nullopt: no bound).
// `expected` is what the file's size promises: at most `up_front` of it is
// allocated before the first bytes arrive, the rest when that part is full.
// Bytes beyond it (a file growing meanwhile) are taken too. A read that
// cannot fit in memory fails at once instead of dragging the process down,
// and so does one that keeps going past that amount: some files report a size
// of 0 and never end (/proc/self/pagemap).
Result<Bytes> read_span(int fd, std::uint64_t offset, std::optional<std::uint64_t> want, std::uint64_t expected,
                        std::uint64_t up_front, std::optional<std::uint64_t> budget) {
  if (budget && expected > *budget) return fail(io_error_text(ENOMEM));
  Bytes out;
  try {
    std::uint64_t target = std::min(expected, up_front);
    bool eof = false;
    while (!eof && out.size() < target) {
      std::size_t at = out.size();
      out.resize(static_cast<std::size_t>(target));
      while (at < out.size()) {
        ssize_t n = ::pread(fd, out.data() + at, out.size() - at, static_cast<off_t>(offset + at));
        if (n < 0) {
          if (errno == EINTR) continue;
          return fail(io_error_text(errno));
        }
        if (n == 0) {
          eof = true;
          break;
        }
        at += static_cast<std::size_t>(n);
      }
      out.resize(at);
      if (!eof && target < expected) target = expected;
    }
    // Past what the size promised: small pieces until the end or the bound.
    std::uint8_t piece[64 * 1024];
    while (!eof && (!want || out.size() < *want)) {
      std::size_t room = sizeof piece;
      if (want) room = static_cast<std::size_t>(std::min<std::uint64_t>(room, *want - out.size()));
      ssize_t n = ::pread(fd, piece, room, static_cast<off_t>(offset + out.size()));
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail(io_error_text(errno));
      }
      if (n == 0) break;
      if (budget && out.size() + static_cast<std::size_t>(n) > *budget) return fail(io_error_text(ENOMEM));
      out.insert(out.end(), piece, piece + n);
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
  return read_file_within(path, limit, available_memory());
}

Result<Bytes> read_file_within(const std::string& path, std::optional<std::uint64_t> limit,
                               std::optional<std::uint64_t> budget) {
  struct stat st {};
  TV_TRY(UniqueFd fd, open_regular(path, st));
  auto size = static_cast<std::uint64_t>(st.st_size);
  if (limit && *limit == 0) return Bytes{};
  // The whole size at once: growing a buffer step by step costs a copy and
  // touches fresh memory several times over.
  return read_span(fd.get(), 0, limit, limit ? std::min(*limit, size) : size, UINT64_MAX, budget);
}

Result<Bytes> read_file_range(const std::string& path, std::uint64_t offset, std::uint64_t len) {
  struct stat st {};
  TV_TRY(UniqueFd fd, open_regular(path, st));
  auto size = static_cast<std::uint64_t>(st.st_size);
  if (len == 0 || offset >= size) return Bytes{};
  std::uint64_t want = std::min(len, size - offset);
  return read_span(fd.get(), offset, want, want, kMaxReadReserve, available_memory());
}

Result<ReadOutcome> read_file_span(const std::string& path, std::optional<std::uint64_t> limit) {
  struct stat st {};
  TV_TRY(UniqueFd fd, open_regular(path, st));
  auto size = static_cast<std::uint64_t>(st.st_size);
  if (limit && *limit == 0) return ReadOutcome(Bytes{});
  if (size == 0) {
    // A file that reports no size may still never end (/proc/self/pagemap):
    // it is read in pieces only up to the memory the system has.
    TV_TRY(Bytes bytes, read_span(fd.get(), 0, limit, 0, UINT64_MAX, available_memory()));
    return ReadOutcome(std::move(bytes));
  }
  // The page's side fills memory of this size at once; refuse it here when
  // the system cannot give it.
  std::uint64_t want = limit ? std::min(*limit, size) : size;
  if (auto avail = available_memory(); avail && want > *avail) return fail(io_error_text(ENOMEM));
  return ReadOutcome(FileSpan(fd.release(), 0, want));
}

Result<ReadOutcome> read_file_range_span(const std::string& path, std::uint64_t offset, std::uint64_t len) {
  struct stat st {};
  TV_TRY(UniqueFd fd, open_regular(path, st));
  auto size = static_cast<std::uint64_t>(st.st_size);
  if (len == 0 || offset >= size) return ReadOutcome(Bytes{});
  std::uint64_t want = std::min(len, size - offset);
  if (auto avail = available_memory(); avail && want > *avail) return fail(io_error_text(ENOMEM));
  return ReadOutcome(FileSpan(fd.release(), offset, want));
}

}  // namespace tv
