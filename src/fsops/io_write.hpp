// Saving a file in chunks: every chunk is appended to a part file beside the
// target, and the last one puts the complete part file in the target's place,
// so the target is always either the old file or the whole new one.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/bytes.hpp"
#include "core/result.hpp"
#include "drives/drive_table.hpp"
#include "fsops/io_write_header.hpp"

namespace tv {

// 1 to 32 ASCII letters or digits: the tag becomes part of a file name.
bool valid_write_tag(const std::string& tag);
// Any non-empty run of ASCII letters and digits.
bool valid_abort_tag(const std::string& tag);

// Writes one chunk of a save and, on the last one, commits it.
Status write_chunk(DriveState& drives, const WriteHdr& header, std::span<const std::uint8_t> chunk);
// The same for bytes that may come with their file (a body the page handed over).
Status write_shared_chunk(DriveState& drives, const WriteHdr& header, const SharedBytes& chunk);
// Removes the part file of an abandoned save.
Status abort_write(DriveState& drives, const std::string& drive, const std::vector<std::string>& path,
                   const std::string& tag);

}  // namespace tv
