/*
 * Passes paths between page and drive table, converting names between text and their on-disk form,
 * and reads file system sizes. A path found on no drive becomes null in its place, so answers stay
 * aligned with the input.
 */
#include "fsops/io_locate.hpp"

#include <sys/statvfs.h>

#include <cerrno>

#include "core/name_text.hpp"
#include "drives/io_error.hpp"

namespace tv {

Json to_json(const SpaceInfo& s) {
  Json j = Json::object();
  j["total"] = s.total;
  j["free"] = s.free;
  return j;
}

Json fs_locate(DriveState& drives, const std::vector<std::string>& paths) {
  Json out = Json::array();
  for (const auto& p : paths) {
    auto located = drives.locate_on_drive(text_to_name(p));
    out.push_back(located ? to_json(*located) : Json(nullptr));
  }
  return out;
}

Result<std::string> fs_abs(DriveState& drives, const std::string& drive, const std::vector<std::string>& path) {
  TV_TRY(std::string real, drives.resolve_drive_path(drive, path));
  return name_to_text(real);
}

Result<SpaceInfo> space_of(const std::string& path) {
  // c_str() ends at the first NUL for statvfs, so the answer would describe a shorter path.
  if (path.find('\0') != std::string::npos) return fail("Invalid path");
  struct statvfs vfs {};
  int rc;
  do {
    rc = ::statvfs(path.c_str(), &vfs);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return fail(io_error_text(errno));
  SpaceInfo s;
  // Block counts are in units of f_frsize: 1000 blocks of 4096 give 4096000 bytes. f_bavail below
  // leaves out blocks reserved for privileged users.
  s.total = static_cast<std::uint64_t>(vfs.f_blocks) * static_cast<std::uint64_t>(vfs.f_frsize);
  s.free = static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
  return s;
}

Result<SpaceInfo> fs_space(DriveState& drives, const std::string& drive, const std::vector<std::string>& path) {
  TV_TRY(std::string real, drives.resolve_drive_path(drive, path));
  return space_of(real);
}

}  // namespace tv
