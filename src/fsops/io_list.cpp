/*
 * Turns stat results into FsEntry records and those into JSON. The two page calls first resolve
 * drive and path to a real path, then describe it or list it, and the first failure ends the call.
 * Both ways fill the basic fields through the same helper; only the single description adds
 * identity, link target and the read-only mark, and only the listing sets the link mark. A path
 * with nothing there becomes JSON null, not an error.
 */
#include "fsops/io_list.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/name_text.hpp"
#include "core/paths.hpp"
#include "drives/io_error.hpp"
#include "fsops/io_links.hpp"

namespace tv {

Json to_json(const FsEntry& e) {
  Json j = Json::object();
  j["name"] = e.name;
  j["isDir"] = e.is_dir;
  j["size"] = e.size;
  j["mtime"] = e.mtime;
  j["hidden"] = e.hidden;
  if (e.link) j["link"] = true;
  if (e.identity) {
    j["dev"] = e.identity->dev;
    j["ino"] = e.identity->ino;
    j["mtimeNs"] = e.identity->mtime_ns;
    j["ctimeNs"] = e.identity->ctime_ns;
  }
  if (e.link_target) j["target"] = *e.link_target;
  if (e.read_only) j["readOnly"] = true;
  return j;
}

double mtime_ms(const struct timespec& t) {
  // Tested before the cast, which would turn negative seconds into a huge unsigned number.
  // Nanoseconds are cut, not rounded: 5 s and 1999999 ns give 5001.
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

// Nanoseconds since 1970 as decimal text; a time before 1970 keeps its sign.
std::string nanoseconds_text(const struct timespec& t) {
  // 64-bit seconds times a billion can overflow 64 bits, hence the wider type. A time of -1 s and
  // 999999999 ns becomes "-1"; the do loop makes zero "0" rather than an empty text.
  __int128 ns = static_cast<__int128>(t.tv_sec) * 1000000000 + t.tv_nsec;
  bool negative = ns < 0;
  if (negative) ns = -ns;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(ns % 10)));
    ns /= 10;
  } while (ns > 0);
  return negative ? "-" + digits : digits;
}

// The mode's write bit for this user's class (owner, group or others): a
// file whose mode forbids writing is read-only, even to a user whose
// rights would let it be replaced.
bool mode_forbids_writing(const struct stat& st) {
  // The first class that matches decides alone: a file of mode 0466 is read-only for its owner
  // although others may write it.
  if (st.st_uid == ::geteuid()) return (st.st_mode & S_IWUSR) == 0;
  if (st.st_gid == ::getegid()) return (st.st_mode & S_IWGRP) == 0;
  return (st.st_mode & S_IWOTH) == 0;
}

}  // namespace

FsEntry::Identity identity_of(const struct stat& st) {
  return {std::to_string(static_cast<std::uint64_t>(st.st_dev)), std::to_string(static_cast<std::uint64_t>(st.st_ino)),
          nanoseconds_text(st.st_mtim), nanoseconds_text(st.st_ctim)};
}

namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

Result<std::optional<FsEntry>> stat_path(const std::string& path) {
  std::string name = name_to_text(file_name_of(path));
  struct stat st {};
  const bool followed = ::stat(path.c_str(), &st) == 0;
  if (followed || ::lstat(path.c_str(), &st) == 0) {
    FsEntry entry = entry_from_metadata(std::move(name), st);
    entry.identity = identity_of(st);
    // When stat failed, `st` holds the link's own mode, which tells nothing about writing the file
    // behind it.
    if (followed && S_ISREG(st.st_mode)) entry.read_only = mode_forbids_writing(st);
    // A second look without following: after a successful stat, `st` no longer shows that the name
    // is a link.
    struct stat own {};
    if (::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode))
      entry.link_target = name_to_text(resolve_link_chain(path));
    return std::optional<FsEntry>(std::move(entry));
  }
  // Still the error of the failed lstat, the last system call made.
  int err = errno;
  if (err == ENOENT || err == ENOTDIR) return std::optional<FsEntry>();
  return fail(io_error_text(err));
}

Result<std::vector<FsEntry>> list_folder(const std::string& path) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
  if (!dir) return fail(io_error_text(errno));
  // Belongs to the stream and closes with it, so it must not be closed here. The fstatat calls use
  // the raw name relative to it, not the converted text.
  int dfd = ::dirfd(dir.get());
  std::vector<FsEntry> out;
  while (true) {
    errno = 0;
    struct dirent* d = ::readdir(dir.get());
    if (!d) break;  // the end, or an entry the listing could not read
    const char* raw = d->d_name;
    if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) continue;
    std::string name = name_to_text(raw);
    struct stat own {};
    bool own_ok = false;
    bool is_link = d->d_type == DT_LNK;
    // Some file systems do not report a type, so the entry is examined itself; `own_ok` then
    // spares a second call below.
    if (d->d_type == DT_UNKNOWN) {
      own_ok = ::fstatat(dfd, raw, &own, AT_SYMLINK_NOFOLLOW) == 0;
      is_link = own_ok && S_ISLNK(own.st_mode);
    }
    FsEntry entry;
    if (is_link) {
      struct stat target {};
      // Flags of 0 follow the link, so a link to a folder is listed as a folder. A broken link
      // falls back to its own data, and if that fails too the entry keeps just its name.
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
