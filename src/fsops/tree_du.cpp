/*
 * Walks a tree with an explicit stack of folder paths instead of recursion and adds up sizes and
 * counts. fs_du supplies the resolved path and the cancel flag, which disk_usage checks once per
 * folder taken from the stack.
 */
#include "fsops/tree_du.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "drives/io_error.hpp"
#include "fsops/tree_dir_stream.hpp"

namespace tv {

Json to_json(const DiskUsage& d) { return Json{{"size", d.size}, {"files", d.files}, {"dirs", d.dirs}}; }

Result<DiskUsage> disk_usage(const std::string& path, const CancelFlag& cancel) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return fail(io_error_text(errno));
  DiskUsage du;
  // A start that is no folder, a link included, answers its own size and a count of one file.
  if (!S_ISDIR(st.st_mode)) return DiskUsage{static_cast<std::uint64_t>(st.st_size), 1, 0};

  // Folders are only ever opened as folders and never through a link, so a
  // FIFO or a device below the start is counted but never opened.
  std::vector<std::string> stack{path};
  while (!stack.empty()) {
    std::string folder = std::move(stack.back());
    stack.pop_back();
    if (cancelled(cancel)) break;
    DirStream dir = open_dir_at(AT_FDCWD, folder);
    // A folder that cannot be opened is passed over; its parent has already counted it in dirs.
    if (!dir) continue;
    int fd = ::dirfd(dir.get());
    while (dirent* ent = ::readdir(dir.get())) {
      const char* name = ent->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      bool is_dir = ent->d_type == DT_DIR;
      struct stat es {};
      bool have_stat = false;
      // Some file systems leave the type out of the listing, so only then is a stat needed to tell
      // folders apart.
      if (ent->d_type == DT_UNKNOWN) {
        if (::fstatat(fd, name, &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
        have_stat = true;
        is_dir = S_ISDIR(es.st_mode);
      }
      if (is_dir) {
        std::string child = folder;
        if (child != "/") child.push_back('/');
        stack.push_back(child.append(name));
        ++du.dirs;
        continue;
      }
      ++du.files;
      // An entry that vanished after being listed stays in the file count but adds no size.
      if (!have_stat && ::fstatat(fd, name, &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
      du.size += static_cast<std::uint64_t>(es.st_size);
    }
  }
  return du;
}

Result<DiskUsage> fs_du(AppState& st, const std::string& drive, const std::vector<std::string>& path,
                        std::uint32_t op) {
  OperationScope scope(st.ops, op);
  TV_TRY(std::string full, st.drives.resolve_drive_path(drive, path));
  return disk_usage(full, scope.flag());
}

}  // namespace tv
