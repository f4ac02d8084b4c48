// Many candidates read in one call, so the page that matches regular
// expressions itself pays one bridge round trip per batch, not per file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bytes.hpp"
#include "core/result.hpp"
#include "drives/drive_table.hpp"

namespace tv {

// One answer holds at most this many bytes of contents; the files after
// the one that passes it are left for the next call.
inline constexpr std::uint64_t kReadManyBytes = 32ull << 20;

// What stands in a file's size slot instead of a size.
inline constexpr std::int64_t kReadManyUnreadable = -1;
inline constexpr std::int64_t kReadManyTooLarge = -2;
inline constexpr std::int64_t kReadManyLeft = -3;

// The answer's layout, little-endian: the number of files (u32), one i64
// per file (its size, or one of the values above), then the contents of
// the files that were read, in the order asked, back to back.
// A path that does not resolve fails the whole call with its sentence; a
// file that cannot be read, or holds more than `largest` bytes, only takes
// its marker.
Result<Bytes> fs_read_many(DriveState& drives, const std::string& drive,
                           const std::vector<std::vector<std::string>>& paths, std::uint64_t largest,
                           std::uint64_t budget = kReadManyBytes);

}  // namespace tv
