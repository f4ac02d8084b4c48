#include "fsops/io_linescan.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/parallel.hpp"
#include "drives/io_error.hpp"
#include "fsops/io_fd.hpp"

namespace tv {

namespace {

constexpr std::uint8_t kLf = 0x0a;
constexpr std::uint64_t kEvenBits = 0x5555555555555555ull;
constexpr std::size_t kStride = 64;
constexpr auto kProgressEvery = std::chrono::milliseconds(50);
constexpr unsigned kMostScanThreads = 4;
constexpr std::uint64_t kNoMark = std::numeric_limits<std::uint64_t>::max();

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
    case LineUnit::byte: return lf;
    case LineUnit::utf16le: return lf & (zero >> 1) & kEvenBits;
    case LineUnit::utf16be: return zero & (lf >> 1) & kEvenBits;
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

namespace {

using Clock = std::chrono::steady_clock;

// Where a scan stands between its blocks, and what it has told the page.
struct ScanState {
  std::uint64_t pos = 0;
  LineCount count;
  std::size_t sent = 0;    // marks already in a progress message
  std::uint64_t told = 0;  // the offset the last progress message gave
  Clock::time_point last_message = Clock::now();

  // A message is due once in a while, and only when the scan has moved on:
  // blocks finished out of order move nothing until the one before them ends.
  bool message_due(std::uint64_t to) const {
    return pos < to && pos > told && Clock::now() - last_message >= kProgressEvery;
  }
};

ssize_t read_at(int fd, std::uint8_t* buffer, std::size_t want, std::uint64_t pos) {
  ssize_t n;
  do {
    n = ::pread(fd, buffer, want, static_cast<off_t>(pos));
  } while (n < 0 && errno == EINTR);
  return n;
}

void send_progress(const Channel& progress, ScanState& s) {
  std::vector<std::uint64_t> fresh(s.count.marks.begin() + static_cast<std::ptrdiff_t>(s.sent), s.count.marks.end());
  s.sent = s.count.marks.size();
  s.told = s.pos;
  s.last_message = Clock::now();
  progress.send(Json{{"scanned", s.pos}, {"breaks", s.count.breaks}, {"marks", std::move(fresh)}});
}

// The whole blocks of [s.pos, to) read and counted on several threads. The
// threads take the blocks in file order; each counts its block's breaks
// alone, waits until the breaks before the block are known, hands the sum
// on, and only then looks for the block's marks in its own buffer, so the
// next block never waits for that. Stops before a block that reads short
// (the one-thread loop goes on from there), at a read error or a cancel;
// `s` then stands at the end of the blocks before.
class ParallelScan {
 public:
  ParallelScan(int fd, std::uint64_t to, LineUnit unit, const CancelFlag& cancel, const Channel& progress, ScanState& s)
      : fd_(fd), unit_(unit), cancel_(cancel), progress_(progress), s_(s), from_(s.pos), to_(to) {
    blocks_ = static_cast<std::size_t>((to - from_) / kLineScanBlock);
    ends_.resize(blocks_);
    marks_.resize(blocks_);
    marked_.assign(blocks_, 0);
    first_breaks_ = s.count.breaks;
  }

  void run(unsigned threads) {
    const unsigned wanted = static_cast<unsigned>(std::min<std::size_t>(threads, blocks_));
    // Every worker takes blocks until none is left, so a worker whose
    // thread could not start finds nothing left when its turn comes.
    run_parts(std::max(1u, wanted), [this](std::size_t) { work(); });
    if (failure_) std::rethrow_exception(failure_);
    // Every block before the first one left is chained and marked.
    std::lock_guard<std::mutex> lock(mutex_);
    take_marked();
  }

  bool cancelled() const { return cancelled_; }
  int error() const { return error_; }

 private:
  std::uint64_t block_start(std::size_t k) const { return from_ + static_cast<std::uint64_t>(k) * kLineScanBlock; }

  // One thread's share; a failure (out of memory) stops every thread and
  // is thrown again on the calling one.
  void work() {
    try {
      take_blocks();
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      stop_ = 0;
      chained_cv_.notify_all();
    }
  }

  void take_blocks() {
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kLineScanBlock]);
    for (;;) {
      const std::size_t k = next_.fetch_add(1);
      if (k >= blocks_ || k >= stop_seen()) return;
      if (tv::cancelled(cancel_)) {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
        stop_ = std::min(stop_, k);
        chained_cv_.notify_all();
        return;
      }
      const std::uint64_t at = block_start(k);
      const ssize_t n = read_at(fd_, buffer.get(), kLineScanBlock, at);
      if (n != static_cast<ssize_t>(kLineScanBlock)) {
        const int error = n < 0 ? errno : 0;
        std::lock_guard<std::mutex> lock(mutex_);
        if (error != 0 && k < stop_) error_ = error;
        stop_ = std::min(stop_, k);
        chained_cv_.notify_all();
        return;
      }
      LineCount alone;
      alone.every = kNoMark;
      count_line_breaks(buffer.get(), kLineScanBlock, at, unit_, alone);
      std::uint64_t before;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        chained_cv_.wait(lock, [&] { return chained_ == k || stop_ <= k; });
        if (stop_ <= k) return;
        before = k == 0 ? first_breaks_ : ends_[k - 1];
        ends_[k] = before + alone.breaks;
        chained_ = k + 1;
        chained_cv_.notify_all();
      }
      const std::uint64_t every = s_.count.every;
      std::vector<std::uint64_t> found;
      if ((before + alone.breaks) / every != before / every) {
        LineCount marks;
        marks.breaks = before;
        marks.every = every;
        count_line_breaks(buffer.get(), kLineScanBlock, at, unit_, marks);
        found = std::move(marks.marks);
      }
      std::lock_guard<std::mutex> lock(mutex_);
      marks_[k] = std::move(found);
      marked_[k] = 1;
      take_marked();
      if (progress_.valid() && s_.message_due(to_)) send_progress(progress_, s_);
    }
  }

  std::size_t stop_seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
  }

  // Moves the state on over the leading blocks whose marks are found.
  // Called with the lock held.
  void take_marked() {
    while (taken_ < blocks_ && taken_ < stop_ && marked_[taken_]) {
      for (std::uint64_t m : marks_[taken_]) s_.count.marks.push_back(m);
      marks_[taken_] = {};
      s_.count.breaks = ends_[taken_];
      ++taken_;
      s_.pos = block_start(taken_);
    }
  }

  const int fd_;
  const LineUnit unit_;
  const CancelFlag& cancel_;
  const Channel& progress_;
  ScanState& s_;
  const std::uint64_t from_;
  const std::uint64_t to_;
  std::size_t blocks_ = 0;
  std::uint64_t first_breaks_ = 0;
  std::atomic<std::size_t> next_{0};

  std::mutex mutex_;
  std::condition_variable chained_cv_;
  std::vector<std::uint64_t> ends_;                // the breaks up to each block's end
  std::vector<std::vector<std::uint64_t>> marks_;  // each block's marks, until taken
  std::vector<char> marked_;
  std::size_t chained_ = 0;  // blocks whose end count is known
  std::size_t taken_ = 0;    // blocks folded into the state
  std::size_t stop_ = std::numeric_limits<std::size_t>::max();
  bool cancelled_ = false;
  int error_ = 0;
  std::exception_ptr failure_;
};

}  // namespace

unsigned line_scan_threads() {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return std::clamp(cores / 2, 1u, kMostScanThreads);
}

Json to_json(const LineScanResult& r) { return Json{{"scanned", r.scanned}, {"breaks", r.breaks}, {"marks", r.marks}}; }

Result<LineScanResult> scan_lines(const std::string& path, const LineScanJob& job, const CancelFlag& cancel,
                                  const Channel& progress, unsigned threads) {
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

  ScanState s;
  s.pos = from;
  s.told = from;
  s.count.breaks = job.breaks;
  s.count.every = std::max<std::uint64_t>(1, job.every);
  if (threads > 1 && to > from && to - from >= 2 * kLineScanBlock) {
    ParallelScan parallel(fd.get(), to, job.unit, cancel, progress, s);
    parallel.run(threads);
    if (parallel.error() != 0) return fail(io_error_text(parallel.error()));
    if (parallel.cancelled()) return fail("Cancelled");
  }

  // The rest one block at a time: the last, short block, or everything
  // after a block that read short.
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kLineScanBlock]);
  while (s.pos < to) {
    if (cancelled(cancel)) return fail("Cancelled");
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kLineScanBlock, to - s.pos));
    const ssize_t n = read_at(fd.get(), buffer.get(), want, s.pos);
    if (n < 0) return fail(io_error_text(errno));
    if (n == 0) break;
    const auto got = static_cast<std::size_t>(n);
    count_line_breaks(buffer.get(), got, s.pos, job.unit, s.count);
    // A read that ends inside a code unit reads that unit's first byte again,
    // unless nothing follows it.
    const std::size_t whole = wide ? got & ~std::size_t{1} : got;
    s.pos += whole > 0 && s.pos + got < to ? whole : got;
    if (progress.valid() && s.message_due(to)) send_progress(progress, s);
  }
  // Never back before where the caller's count stood.
  result.scanned = std::max(s.pos, job.from);
  result.breaks = s.count.breaks;
  result.marks = std::move(s.count.marks);
  return result;
}

Result<LineScanResult> fs_scan_lines(AppState& st, const std::string& drive, const std::vector<std::string>& path,
                                     const LineScanJob& job, std::uint32_t op, const Channel& progress) {
  OperationScope scope(st.ops, op);
  TV_TRY(std::string full, st.drives.resolve_drive_path(drive, path));
  return scan_lines(full, job, scope.flag(), progress);
}

}  // namespace tv
