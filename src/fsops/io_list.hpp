// Describing what lies on a drive: one file or folder (fs_stat) and the
// entries of a folder (fs_list), both as FsEntry records.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "drives/drive_table.hpp"

namespace tv {

struct FsEntry {
  std::string name;
  bool is_dir = false;
  std::uint64_t size = 0;
  double mtime = 0;  // whole milliseconds since 1970; 0 when unknown or earlier
  bool hidden = false;
  bool link = false;
  // Which file this is and which version of it, exactly as stat tells:
  // device, inode and the modification and status-change times in whole
  // nanoseconds, each as decimal text (they outgrow a page number). A
  // rewrite that restores the time still moves the status-change time, and
  // a replacement by rename brings another inode.
  struct Identity {
    std::string dev, ino, mtime_ns, ctime_ns;
  };
  std::optional<Identity> identity;
  // Only when a single file is described: the file a save through the
  // symbolic link at this name replaces (the link's final target), and
  // whether the file's mode denies its writing to this user.
  std::optional<std::string> link_target;
  bool read_only = false;
};

// {"name", "isDir", "size", "mtime", "hidden"}, "link" only when true, and
// "dev", "ino", "mtimeNs", "ctimeNs" when the entry carries its identity,
// "target" for a link's final target and "readOnly" only when true.
Json to_json(const FsEntry& e);

// Whole milliseconds of a file time; 0 before 1970.
double mtime_ms(const struct timespec& t);
FsEntry entry_from_metadata(std::string name, const struct stat& st);
FsEntry::Identity identity_of(const struct stat& st);

// Describes a real path with its identity: null when nothing is there (or
// the path runs through a file); a broken link is described by the link
// itself.
Result<std::optional<FsEntry>> stat_path(const std::string& path);
// The entries of a real folder in the order the file system lists them.
Result<std::vector<FsEntry>> list_folder(const std::string& path);

Result<Json> fs_stat(DriveState& drives, const std::string& drive, const std::vector<std::string>& path);
Result<Json> fs_list(DriveState& drives, const std::string& drive, const std::vector<std::string>& path);

}  // namespace tv
