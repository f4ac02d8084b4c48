/*
 * Moves one entry into the trash: an exclusively created info file reserves a name, then the entry
 * is renamed into "files" under that name. move_to_trash compares the entry's device with that of
 * the home trash and uses the home trash on a match, otherwise a folder at the top of the entry's
 * own mount, so that a plain rename can do the work. If the rename still answers EXDEV, the entry
 * is copied and then deleted. When the entry cannot be brought into the trash, the reserved info
 * file is removed again.
 */
#include "fsops/tree_trash.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/paths.hpp"
#include "fsops/io_fd.hpp"
#include "fsops/tree_copy_io.hpp"
#include "fsops/tree_mkdir.hpp"
#include "fsops/tree_remove.hpp"

namespace tv {

namespace {

Error os_failure(int e) { return fail(std::generic_category().message(e)); }

std::string join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// An empty or relative variable counts as unset, so the trash never depends on the current folder.
bool is_absolute_text(const std::optional<std::string>& s) { return s && !s->empty() && (*s)[0] == '/'; }

// "/proc/mounts" writes blanks and other bytes as backslash and three octal digits.
std::string unescape_mount_field(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // For example "\040" gives 0*64 + 4*8 + 0 = 32, a blank. The first digit stops at 3 because
    // octal 377 is 255, the largest byte; a backslash that starts no such group is copied as it
    // is.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' && s[i + 2] <= '7' &&
        s[i + 3] >= '0' && s[i + 3] <= '7') {
      out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Matches whole components: "/media/usb2" is not under "/media/usb", because the prefix must be
// followed by a slash or the end.
bool under(const std::string& path, const std::string& top) {
  if (top == "/") return true;
  return path.compare(0, top.size(), top) == 0 && (path.size() == top.size() || path[top.size()] == '/');
}

// The top folder of the mount that holds `folder` (canonical) on device `dev`.
std::optional<std::string> mount_top(const std::string& folder, dev_t dev, const TrashPlaces& places) {
  std::ifstream in(places.mounts_file);
  if (!in) in.open(places.mounts_fallback);
  std::string best;
  bool found = false;
  std::string line;
  while (std::getline(in, line)) {
    auto a = line.find(' ');
    if (a == std::string::npos) continue;
    auto b = line.find(' ', a + 1);
    std::string mp = unescape_mount_field(line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1));
    // The longest mount point above the folder wins: with "/" and "/home" both listed, "/home/x"
    // picks "/home".
    if (mp.empty() || mp[0] != '/' || !under(folder, mp) || (found && mp.size() <= best.size())) continue;
    struct stat st {};
    // A mount point on another device could not take the entry by rename, so it is passed over.
    if (::stat(mp.c_str(), &st) != 0 || st.st_dev != dev) continue;
    best = mp;
    found = true;
  }
  if (found) return best;
  // No usable mount table: climb while the device stays the same.
  std::string top = folder;
  for (;;) {
    std::string up = parent_path(top);
    struct stat st {};
    if (up.empty() || up == top || ::stat(up.c_str(), &st) != 0 || st.st_dev != dev) return top;
    top = up;
  }
}

// A trash folder we may put entries into: a real folder, owned by us.
bool safe_trash_folder(const std::string& path) {
  struct stat st {};
  // lstat rather than stat, so a link is refused even when it leads to a folder of this user.
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

Status make_private_folder(const std::string& path) {
  // An existing entry is no failure, which lets each call repeat this step, but it must still pass
  // the ownership check below.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return os_failure(errno);
  if (!safe_trash_folder(path)) return fail(path + " is not a folder of this user");
  return {};
}

Result<std::string> top_trash(const std::string& top) {
  std::string uid = std::to_string(::getuid());
  std::string shared = join(top, ".Trash");
  struct stat st {};
  // The shared folder counts only with the sticky bit, which keeps users from renaming or deleting
  // each other's entries in it. If it or the user's folder inside does not qualify, a separate
  // folder is used, such as ".Trash-1000" for user id 1000.
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    std::string mine = shared + "/" + uid;
    if (safe_trash_folder(mine)) return mine;
  }
  std::string own = join(top, ".Trash-" + uid);
  TV_CHECK(make_private_folder(own));
  return own;
}

Result<std::string> home_trash(const TrashPlaces& places) {
  if (is_absolute_text(places.xdg_data_home)) return *places.xdg_data_home + "/Trash";
  if (is_absolute_text(places.home)) return *places.home + "/.local/share/Trash";
  return fail("cannot find the home trash folder");
}

// The device of the path, or of its nearest ancestor that exists.
std::optional<dev_t> device_of_nearest(std::string path) {
  // The home trash may not exist yet; the nearest existing folder above it tells which file system
  // it would be created on.
  for (;;) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return st.st_dev;
    std::string up = parent_path(path);
    if (up.empty() || up == path) return std::nullopt;
    path = up;
  }
}

std::string deletion_date() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
  return buf;
}

}  // namespace

TrashPlaces TrashPlaces::from_environment() {
  TrashPlaces p;
  if (const char* x = std::getenv("XDG_DATA_HOME")) p.xdg_data_home = x;
  if (const char* h = std::getenv("HOME")) p.home = h;
  return p;
}

std::string trash_info_path(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, since a byte above 0x7F could otherwise give a negative index into hex. A blank,
  // 0x20, becomes "%20": high half 2, low half 0.
  for (unsigned char c : path) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                c == '.' || c == '~' || c == '/';
    if (keep) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

Status move_to_trash(const std::string& given, const TrashPlaces& places) {
  std::string path = given;
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return os_failure(errno);
    path = join(cwd, path);
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string parent = parent_path(path);
  std::string name = path.substr(path.rfind('/') + 1);
  // The root leaves an empty name, and "." and ".." are no names an entry could keep in the trash.
  if (parent.empty() || name.empty() || name == "." || name == "..") return fail("cannot trash this entry");

  char canonical[PATH_MAX];
  // Resolves the parent only. Resolving the entry itself would follow a link and trash its target
  // instead of the link.
  if (!::realpath(parent.c_str(), canonical)) return os_failure(errno);
  std::string entry = join(canonical, name);
  struct stat st {};
  if (::lstat(entry.c_str(), &st) != 0) return os_failure(errno);

  TV_TRY(std::string home, home_trash(places));
  std::string trash;
  auto home_dev = device_of_nearest(home);
  if (home_dev && *home_dev == st.st_dev) {
    std::string data = parent_path(home);
    if (int e = make_dirs(data)) return os_failure(e);
    TV_CHECK(make_private_folder(home));
    trash = home;
  } else {
    auto top = mount_top(canonical, st.st_dev, places);
    if (!top) return fail("cannot find the mount of the entry");
    TV_TRY(trash, top_trash(*top));
  }
  TV_CHECK(make_private_folder(trash + "/files"));
  TV_CHECK(make_private_folder(trash + "/info"));

  // Reserve a name by creating its info file exclusively.
  std::string info_path, target;
  UniqueFd info;
  // O_EXCL makes the creation itself the reservation: if two processes try one name, the loser
  // gets EEXIST and goes on to the next. The first try has no suffix, so a second "a.txt" becomes
  // "a.txt.2".
  for (int n = 1; n < 10000 && !info; ++n) {
    std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
    info_path = trash + "/info/" + candidate + ".trashinfo";
    target = trash + "/files/" + candidate;
    info = open_fd(info_path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (!info) {
      if (errno != EEXIST) return os_failure(errno);
      continue;
    }
    struct stat taken {};
    // An entry in "files" without an info file also occupies the name, and the rename could
    // replace it. Resetting info keeps the loop going with the next number.
    if (::lstat(target.c_str(), &taken) == 0) {
      info.reset();
      ::unlink(info_path.c_str());
    }
  }
  if (!info) return fail("no free name in the trash");

  std::string text = "[Trash Info]\nPath=" + trash_info_path(entry) + "\nDeletionDate=" + deletion_date() + "\n";
  int e = write_all(info.get(), reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  // Some write errors show up only on closing. The entry has not been touched yet, so giving up
  // here leaves it in place.
  if (!e) e = info.close_checked();
  if (e) {
    ::unlink(info_path.c_str());
    return os_failure(e);
  }

  if (::rename(entry.c_str(), target.c_str()) == 0) return {};
  e = errno;
  if (e == EXDEV) {
    e = copy_tree(entry, target);
    if (!e) {
      // The trash now holds a whole copy: keep it even when the original
      // cannot be removed completely, so nothing is lost either way.
      if (int r = remove_entry_permanently(entry)) return os_failure(r);
      return {};
    }
    // Clears away a partial copy. The original is still there, as it is deleted only after
    // copy_tree has succeeded.
    remove_entry_permanently(target);
  }
  ::unlink(info_path.c_str());
  return os_failure(e);
}

}  // namespace tv
