#include "fsops/io_list.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/paths.hpp"
#include "core/utf8.hpp"
#include "drives/io_error.hpp"

namespace tv {

Json to_json(const FsEntry& e) {
  Json j = Json::object();
  j["name"] = e.name;
  j["isDir"] = e.is_dir;
  j["size"] = e.size;
  j["mtime"] = e.mtime;
  j["hidden"] = e.hidden;
  if (e.link) j["link"] = true;
  return j;
}

double mtime_ms(const struct timespec& t) {
  if (t.tv_sec < 0) return 0;
  auto ms = static_cast<std::uint64_t>(t.tv_sec) * 1000u + static_cast<std::uint64_t>(t.tv_nsec) / 1000000u;
  return static_cast<double>(ms);
}

FsEntry entry_from_metadata(std::string name, const struct stat& st) {
  FsEntry e;
  e.name = std::move(name);
  e.is_dir = S_ISDIR(st.st_mode);
  e.size = e.is_dir ? 0 : static_cast<std::uint64_t>(st.st_size);
  e.mtime = mtime_ms(st.st_mtim);
  return e;
}

namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

Result<std::optional<FsEntry>> stat_path(const std::string& path) {
  std::string name = lossy_utf8(file_name_of(path));
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return std::optional<FsEntry>(entry_from_metadata(name, st));
  if (::lstat(path.c_str(), &st) == 0) return std::optional<FsEntry>(entry_from_metadata(name, st));
  int err = errno;
  if (err == ENOENT || err == ENOTDIR) return std::optional<FsEntry>();
  return fail(io_error_text(err));
}

Result<std::vector<FsEntry>> list_folder(const std::string& path) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
  if (!dir) return fail(io_error_text(errno));
  int dfd = ::dirfd(dir.get());
  std::vector<FsEntry> out;
  while (true) {
    errno = 0;
    struct dirent* d = ::readdir(dir.get());
    if (!d) break;  // the end, or an entry the listing could not read
    const char* raw = d->d_name;
    if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) continue;
    std::string name = lossy_utf8(raw);
    struct stat own {};
    bool own_ok = false;
    bool is_link = d->d_type == DT_LNK;
    if (d->d_type == DT_UNKNOWN) {
      own_ok = ::fstatat(dfd, raw, &own, AT_SYMLINK_NOFOLLOW) == 0;
      is_link = own_ok && S_ISLNK(own.st_mode);
    }
    FsEntry entry;
    if (is_link) {
      struct stat target {};
      if (::fstatat(dfd, raw, &target, 0) == 0) {
        entry = entry_from_metadata(name, target);
      } else if (own_ok || ::fstatat(dfd, raw, &own, AT_SYMLINK_NOFOLLOW) == 0) {
        entry = entry_from_metadata(name, own);
      } else {
        entry.name = name;
      }
      entry.link = true;
    } else {
      if (own_ok || ::fstatat(dfd, raw, &own, AT_SYMLINK_NOFOLLOW) == 0) {
        entry = entry_from_metadata(name, own);
      } else {
        entry.name = name;
      }
    }
    out.push_back(std::move(entry));
  }
  return out;
}

Result<Json> fs_stat(DriveState& drives, const std::string& drive, const std::vector<std::string>& path) {
  TV_TRY(std::string real, drives.resolve_drive_path(drive, path));
  TV_TRY(std::optional<FsEntry> entry, stat_path(real));
  if (!entry) return Json(nullptr);
  return to_json(*entry);
}

Result<Json> fs_list(DriveState& drives, const std::string& drive, const std::vector<std::string>& path) {
  TV_TRY(std::string real, drives.resolve_drive_path(drive, path));
  TV_TRY(std::vector<FsEntry> entries, list_folder(real));
  Json list = Json::array();
  for (const auto& e : entries) list.push_back(to_json(e));
  return list;
}

}  // namespace tv
