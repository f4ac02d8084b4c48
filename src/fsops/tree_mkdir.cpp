/*
 * Resolves drive paths and creates folders or moves entries, turning errno values into error
 * texts.
 */
#include "fsops/tree_mkdir.hpp"

#include <cerrno>

#include "core/paths.hpp"
#include "drives/io_error.hpp"
#include "fsops/io_fd.hpp"

namespace tv {

Status fs_mkdir(DriveState& drives, const std::string& drive, const std::vector<std::string>& path) {
  TV_TRY(std::string full, drives.resolve_drive_path(drive, path));
  if (int e = make_dirs(full)) return fail(io_error_text(e));
  return {};
}

Result<bool> fs_rename(DriveState& drives, const std::string& from_drive, const std::vector<std::string>& from_path,
                       const std::string& to_drive, const std::vector<std::string>& to_path) {
  // An empty path stands for the drive root, which can be neither moved nor replaced.
  if (from_path.empty() || to_path.empty()) return fail("Invalid path");
  TV_TRY(std::string from, drives.resolve_drive_path(from_drive, from_path));
  TV_TRY(std::string to, drives.resolve_drive_path(to_drive, to_path));
  // Missing parents of the new name are created first, and they remain even when the answer is
  // false.
  std::string parent = parent_path(to);
  if (!parent.empty())
    if (int e = make_dirs(parent)) return fail(io_error_text(e));
  // A rename never replaces what is already at the new name.
  int e = rename_noreplace(from, to);
  if (e == 0) return true;
  // Both cases leave the source in place, so the caller can still choose another way.
  if (e == EXDEV || e == EEXIST) return false;
  return fail(io_error_text(e));
}

}  // namespace tv
