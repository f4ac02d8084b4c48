// Crossing between the page's drive view and real paths: absolute path
// texts to DrivePaths (fs_locate), a DrivePath to its path text (fs_abs),
// and the size and free space of the file system holding a path (fs_space).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "drives/drive_table.hpp"

namespace tv {

struct SpaceInfo {
  std::uint64_t total = 0;
  std::uint64_t free = 0;
};
Json to_json(const SpaceInfo& s);  // {"total", "free"}

// One DrivePath or null per path, same order; never fails.
Json fs_locate(DriveState& drives, const std::vector<std::string>& paths);
Result<std::string> fs_abs(DriveState& drives, const std::string& drive, const std::vector<std::string>& path);
// The statistics of a real path's file system.
Result<SpaceInfo> space_of(const std::string& path);
Result<SpaceInfo> fs_space(DriveState& drives, const std::string& drive, const std::vector<std::string>& path);

}  // namespace tv
