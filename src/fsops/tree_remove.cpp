#include "fsops/tree_remove.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/paths.hpp"
#include "drives/io_error.hpp"
#include "fsops/io_fd.hpp"
#include "fsops/tree_dir_stream.hpp"
#include "fsops/tree_mkdir.hpp"

namespace tv {

namespace {

bool no_write_bit(mode_t mode) { return (mode & 0222) == 0; }
bool is_denied(int e) { return e == EACCES || e == EPERM; }

// Gives the owner the write bit of the entry `name` in `dir`, never
// following a link and never opening the entry to group or others.
int add_owner_write(int dir, const char* name) {
  int fd = ::openat(dir, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  UniqueFd guard(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) return 0;  // a link's own bits mean nothing
  std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (::chmod(proc.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) return errno;
  return 0;
}

// Deletes the folder `name` inside `parent` and everything below it. With
// `fix_modes`, entries without any write bit get the owner's first.
int remove_tree_at(int parent, const std::string& name, bool fix_modes) {
  DirStream dir = open_dir_at(parent, name);
  if (!dir) {
    int e = errno;
    // Swapped for a link or a file since we looked: remove just that name.
    if (e == ENOTDIR || e == ELOOP) return ::unlinkat(parent, name.c_str(), 0) == 0 ? 0 : errno;
    return e;
  }
  int fd = ::dirfd(dir.get());
  for (;;) {
    errno = 0;
    dirent* ent = ::readdir(dir.get());
    if (!ent) {
      if (errno) return errno;
      break;
    }
    const char* child = ent->d_name;
    if (child[0] == '.' && (child[1] == '\0' || (child[1] == '.' && child[2] == '\0'))) continue;
    bool is_dir = ent->d_type == DT_DIR;
    if (ent->d_type == DT_UNKNOWN || fix_modes) {
      struct stat st {};
      if (::fstatat(fd, child, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;
        return errno;
      }
      is_dir = S_ISDIR(st.st_mode);
      if (!is_dir && fix_modes && no_write_bit(st.st_mode)) add_owner_write(fd, child);
    }
    if (is_dir) {
      if (int e = remove_tree_at(fd, child, fix_modes)) return e;
    } else if (::unlinkat(fd, child, 0) != 0) {
      int e = errno;
      if (e == ENOENT) continue;
      if (e != EISDIR) return e;
      if (int r = remove_tree_at(fd, child, fix_modes)) return r;
    }
  }
  dir.reset();
  return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

struct Located {
  UniqueFd parent;
  std::string name;
};

// The entry's folder, opened, and the entry's own name in it; errno is set
// when the folder cannot be opened. Opened as a place only, so a folder that
// may be entered and written but not listed still lets its entries go.
Located locate(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  std::string folder = parent_path(p);
  auto slash = p.rfind('/');
  Located out;
  out.name = slash == std::string::npos ? p : p.substr(slash + 1);
  out.parent = open_fd(folder.empty() ? std::string(".") : folder, O_PATH | O_DIRECTORY);
  return out;
}

}  // namespace

int remove_entry_permanently(const std::string& path) {
  Located at = locate(path);
  if (!at.parent) return errno;
  int dir = at.parent.get();
  const char* name = at.name.c_str();
  struct stat st {};
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) {
    if (::unlinkat(dir, name, 0) == 0) return 0;
    int e = errno;
    if (!is_denied(e) || !no_write_bit(st.st_mode)) return e;
    if (int f = add_owner_write(dir, name)) return f;
    return ::unlinkat(dir, name, 0) == 0 ? 0 : errno;
  }
  int e = remove_tree_at(dir, at.name, false);
  if (is_denied(e)) e = remove_tree_at(dir, at.name, true);
  return e;
}

Status remove_path(const std::string& path, const std::string& root, bool trash, const TrashPlaces& places) {
  auto same_place = [](std::string a, std::string b) {
    while (a.size() > 1 && a.back() == '/') a.pop_back();
    while (b.size() > 1 && b.back() == '/') b.pop_back();
    return a == b;
  };
  if (same_place(path, root)) return fail("Refusing to delete a drive root");
  if (trash) {
    auto moved = move_to_trash(path, places);
    if (!moved.ok())
      return fail("Cannot move to the recycle bin: " + moved.message() + ". Use Shift+Delete to delete permanently.");
    return {};
  }
  if (int e = remove_entry_permanently(path)) return fail(io_error_text(e));
  return {};
}

Status fs_remove(DriveState& drives, const std::string& drive, const std::vector<std::string>& path, bool trash,
                 const TrashPlaces& places) {
  if (path.empty()) return fail("Refusing to delete a drive root");
  TV_TRY(std::string full, drives.resolve_drive_path(drive, path));
  TV_TRY(std::string root, drives.resolve_drive_path(drive, {}));
  return remove_path(full, root, trash, places);
}

}  // namespace tv
