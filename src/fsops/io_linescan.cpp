#include "fsops/io_linescan.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "drives/io_error.hpp"
#include "fsops/io_fd.hpp"

namespace tv {

namespace {

constexpr std::uint8_t kLf = 0x0a;
constexpr std::uint64_t kEvenBits = 0x5555555555555555ull;
constexpr std::size_t kStride = 64;
constexpr auto kProgressEvery = std::chrono::milliseconds(50);

// Bit i set where p[i] == value, for the 64 bytes at p.
inline std::uint64_t equal_mask(const std::uint8_t* p, std::uint8_t value) {
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi8(static_cast<char>(value));
  auto lane = [&](int k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, needle))));
  };
  return lane(0) | lane(1) << 16 | lane(2) << 32 | lane(3) << 48;
#else
  std::uint64_t m = 0;
  for (std::size_t i = 0; i < kStride; ++i) m |= static_cast<std::uint64_t>(p[i] == value) << i;
  return m;
#endif
}

// The same over the first n (< 64) bytes only.
inline std::uint64_t equal_mask_short(const std::uint8_t* p, std::size_t n, std::uint8_t value) {
  std::uint64_t m = 0;
  for (std::size_t i = 0; i < n; ++i) m |= static_cast<std::uint64_t>(p[i] == value) << i;
  return m;
}

// Bit i set where a break starts at byte i of the stretch (which starts at
// an even offset for UTF-16).
inline std::uint64_t break_mask(std::uint64_t lf, std::uint64_t zero, LineUnit unit) {
  switch (unit) {
    case LineUnit::byte:
      return lf;
    case LineUnit::utf16le:
      return lf & (zero >> 1) & kEvenBits;
    case LineUnit::utf16be:
      return zero & (lf >> 1) & kEvenBits;
  }
  return 0;
}

// Adds the breaks of one stretch's mask; `at` is the file offset of the
// stretch's first byte and `width` the break's length in bytes.
inline void take(std::uint64_t mask, std::uint64_t at, std::uint64_t width, LineCount& count) {
  const auto found = static_cast<std::uint64_t>(__builtin_popcountll(mask));
  const std::uint64_t to_mark = count.every - count.breaks % count.every;
  if (found < to_mark) {
    count.breaks += found;
    return;
  }
  while (mask) {
    const auto bit = static_cast<std::uint64_t>(__builtin_ctzll(mask));
    mask &= mask - 1;
    if (++count.breaks % count.every == 0) count.marks.push_back(at + bit + width);
  }
}

}  // namespace

LineUnit line_unit_of(const std::string& encoding) {
  if (encoding == "utf-16le") return LineUnit::utf16le;
  if (encoding == "utf-16be") return LineUnit::utf16be;
  return LineUnit::byte;
}

// Built once more for machines with AVX2 and POPCNT, chosen at load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void count_line_breaks(const std::uint8_t* bytes, std::size_t size, std::uint64_t base, LineUnit unit,
                       LineCount& count) {
  if (count.every == 0) count.every = 1;
  const bool wide = unit != LineUnit::byte;
  if (wide) size &= ~static_cast<std::size_t>(1);
  const std::uint64_t width = wide ? 2 : 1;
  std::size_t i = 0;
  for (; i + kStride <= size; i += kStride) {
    const std::uint64_t lf = equal_mask(bytes + i, kLf);
    if (!lf) continue;
    const std::uint64_t mask = wide ? break_mask(lf, equal_mask(bytes + i, 0), unit) : lf;
    if (mask) take(mask, base + i, width, count);
  }
  if (i < size) {
    const std::size_t n = size - i;
    const std::uint64_t lf = equal_mask_short(bytes + i, n, kLf);
    const std::uint64_t zero = wide ? equal_mask_short(bytes + i, n, 0) : 0;
    if (lf) take(break_mask(lf, zero, unit), base + i, width, count);
  }
}

Json to_json(const LineScanResult& r) {
  return Json{{"scanned", r.scanned}, {"breaks", r.breaks}, {"marks", r.marks}};
}

Result<LineScanResult> scan_lines(const std::string& path, const LineScanJob& job, const CancelFlag& cancel,
                                  const Channel& progress) {
  if (cancelled(cancel)) return fail("Cancelled");
  const bool wide = job.unit != LineUnit::byte;
  // A UTF-16 scan that stopped on an odd end left that last byte uncounted:
  // the code unit it begins is counted now, at its even offset.
  const std::uint64_t from = wide ? job.from & ~std::uint64_t{1} : job.from;
  LineScanResult result;
  result.scanned = job.from;
  result.breaks = job.breaks;
  if (from >= job.to) return result;

  // Non-blocking open: a FIFO must not wait for a writer.
  UniqueFd fd = open_fd(path, O_RDONLY | O_NONBLOCK);
  if (!fd) return fail(io_error_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(io_error_text(errno));
  if (!S_ISREG(st.st_mode)) return fail("Not a regular file");
  ::posix_fadvise(fd.get(), static_cast<off_t>(from), 0, POSIX_FADV_SEQUENTIAL);
  // No further than the file's size now: a file of the kernel's that
  // reports no size but reads on without end is not scanned at all.
  const std::uint64_t to = std::min<std::uint64_t>(job.to, static_cast<std::uint64_t>(st.st_size));

  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kLineScanBlock]);
  LineCount count;
  count.breaks = job.breaks;
  count.every = std::max<std::uint64_t>(1, job.every);
  std::size_t sent = 0;  // marks already in a progress message
  auto last_message = std::chrono::steady_clock::now();

  std::uint64_t pos = from;
  while (pos < to) {
    if (cancelled(cancel)) return fail("Cancelled");
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kLineScanBlock, to - pos));
    ssize_t n;
    do {
      n = ::pread(fd.get(), buffer.get(), want, static_cast<off_t>(pos));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return fail(io_error_text(errno));
    if (n == 0) break;
    const auto got = static_cast<std::size_t>(n);
    count_line_breaks(buffer.get(), got, pos, job.unit, count);
    // A read that ends inside a code unit reads that unit's first byte again,
    // unless nothing follows it.
    const std::size_t whole = wide ? got & ~std::size_t{1} : got;
    pos += whole > 0 && pos + got < to ? whole : got;
    if (progress.valid() && pos < to) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last_message >= kProgressEvery) {
        last_message = now;
        std::vector<std::uint64_t> fresh(count.marks.begin() + static_cast<std::ptrdiff_t>(sent), count.marks.end());
        sent = count.marks.size();
        progress.send(Json{{"scanned", pos}, {"breaks", count.breaks}, {"marks", std::move(fresh)}});
      }
    }
  }
  // Never back before where the caller's count stood.
  result.scanned = std::max(pos, job.from);
  result.breaks = count.breaks;
  result.marks = std::move(count.marks);
  return result;
}

Result<LineScanResult> fs_scan_lines(AppState& st, const std::string& drive, const std::vector<std::string>& path,
                                     const LineScanJob& job, std::uint32_t op, const Channel& progress) {
  OperationScope scope(st.ops, op);
  TV_TRY(std::string full, st.drives.resolve_drive_path(drive, path));
  return scan_lines(full, job, scope.flag(), progress);
}

}  // namespace tv
