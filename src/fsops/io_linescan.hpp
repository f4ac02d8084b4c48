// Counting the line breaks of a file where its bytes are: large reads and a
// wide compare, a mark at the line start after every `every`-th break, so
// the huge-file viewer's index is built without copying the file to the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/channel.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "bridge/app_state.hpp"
#include "bridge/operations.hpp"

namespace tv {

// What one line break is: an LF byte, or the code unit 0x000A at an even
// offset of a UTF-16 file in its byte order.
enum class LineUnit { byte, utf16le, utf16be };

// The page's encoding name: "utf-16le" and "utf-16be" count code units,
// every other encoding LF bytes.
LineUnit line_unit_of(const std::string& encoding);

// The running count of a scan: breaks so far, and the marks pushed since the
// caller last took them.
struct LineCount {
  std::uint64_t breaks = 0;
  std::uint64_t every = 1000;
  std::vector<std::uint64_t> marks;
};

// Counts the breaks in bytes[0, size), which lie at file offset `base` (even
// for UTF-16, and `size` then counts only its whole code units).
void count_line_breaks(const std::uint8_t* bytes, std::size_t size, std::uint64_t base, LineUnit unit,
                       LineCount& count);

struct LineScanJob {
  std::uint64_t from = 0;    // where counting starts (moved back to even for UTF-16)
  std::uint64_t to = 0;      // where it stops, or at the file's end before it
  std::uint64_t breaks = 0;  // breaks counted before `from`
  std::uint64_t every = 1000;
  LineUnit unit = LineUnit::byte;
};

struct LineScanResult {
  std::uint64_t scanned = 0;  // the offset reached
  std::uint64_t breaks = 0;
  std::vector<std::uint64_t> marks;  // every mark after `from`
};
Json to_json(const LineScanResult& r);  // {"scanned", "breaks", "marks"}

inline constexpr std::size_t kLineScanBlock = 1u << 20;

// How many threads a scan reads and counts with: half the cores, at most
// four, so the page that waits for the count keeps cores of its own.
unsigned line_scan_threads();

// Scans the file, the whole blocks of a long one on `threads` threads at
// once; while it runs, `progress` gets {"scanned", "breaks", "marks"} with
// the marks found since the previous message, at most every 50 ms. Fails
// with "Cancelled" when the flag is set before or between blocks.
Result<LineScanResult> scan_lines(const std::string& path, const LineScanJob& job, const CancelFlag& cancel,
                                  const Channel& progress, unsigned threads = line_scan_threads());

Result<LineScanResult> fs_scan_lines(AppState& st, const std::string& drive, const std::vector<std::string>& path,
                                     const LineScanJob& job, std::uint32_t op, const Channel& progress);

}  // namespace tv
