// Handing file contents to the page as raw bytes: a whole file or its first
// bytes (fs_read), or a piece at an offset (fs_read_range).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

}  // namespace tv
