// Removing entries: to the desktop trash, or for good.
#pragma once

#include <string>
#include <vector>

#include "core/result.hpp"
#include "drives/drive_table.hpp"
#include "fsops/tree_trash.hpp"

namespace tv {

Status fs_remove(DriveState& drives, const std::string& drive, const std::vector<std::string>& path, bool trash,
                 const TrashPlaces& places = TrashPlaces::from_environment());

// `root` is the root folder of the path's drive, which is never removed.
Status remove_path(const std::string& path, const std::string& root, bool trash,
                   const TrashPlaces& places = TrashPlaces::from_environment());

// Deletes the entry and, for a folder, everything below it. Works relative to
// open folder descriptors and never follows a link, not even one swapped in
// while it runs. Answers 0 or the errno of the step that failed.
int remove_entry_permanently(const std::string& path);

}  // namespace tv
