// Handing file contents to the page as raw bytes: a whole file or its first
// bytes (fs_read), or a piece at an offset (fs_read_range).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/bytes.hpp"
#include "core/result.hpp"

namespace tv {

// The most a range read reserves before the first byte arrives; longer
// ranges grow as the data comes.
inline constexpr std::uint64_t kMaxReadReserve = 64ull * 1024 * 1024;

// A real path's bytes, at most `limit` of them when given.
Result<Bytes> read_file(const std::string& path, std::optional<std::uint64_t> limit);
// The same, bounded by `budget` bytes of memory (nothing: no bound); a file
// that holds more, or keeps producing bytes past it, answers out of memory.
Result<Bytes> read_file_within(const std::string& path, std::optional<std::uint64_t> limit,
                               std::optional<std::uint64_t> budget);
// At most `len` bytes from `offset` on; empty past the end.
Result<Bytes> read_file_range(const std::string& path, std::uint64_t offset, std::uint64_t len);

// What the commands answer: a regular file with a size is handed on as an
// open piece, which the page's side reads at its own speed without a copy
// here; a file that reports no size (those of /proc) is read here to its end.
using ReadOutcome = std::variant<Bytes, FileSpan>;
Result<ReadOutcome> read_file_span(const std::string& path, std::optional<std::uint64_t> limit);
Result<ReadOutcome> read_file_range_span(const std::string& path, std::uint64_t offset, std::uint64_t len);

}  // namespace tv
