// Creating folders and moving entries within or between drives.
#pragma once

#include <string>
#include <vector>

#include "core/result.hpp"
#include "drives/drive_table.hpp"

namespace tv {

// Creates the folder and every missing ancestor; an existing folder is fine.
Status fs_mkdir(DriveState& drives, const std::string& drive, const std::vector<std::string>& path);

// True when moved in one step; false when the move needs a copy and a
// delete instead (another device, or the system's "already exists").
Result<bool> fs_rename(DriveState& drives, const std::string& from_drive, const std::vector<std::string>& from_path,
                       const std::string& to_drive, const std::vector<std::string>& to_path);

}  // namespace tv
