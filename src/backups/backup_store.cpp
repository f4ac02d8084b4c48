#include "backups/backup_store.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <set>

#include "core/utf8.hpp"
#include "fsops/io_fd.hpp"
#include "fsops/io_links.hpp"
#include "core/os_error.hpp"

namespace tv {

namespace {

constexpr const char* kPrefix = "vb-";
constexpr const char* kSuffix = ".txt";
constexpr const char* kPartSuffix = ".part";

bool absolute(const char* value) { return value && value[0] == '/'; }

// The data folder: TORVANE_DATA_DIR, else "Torvane" in the user's data
// folder. Like XDG_DATA_HOME, a value that is empty or relative is ignored:
// it would put the backups wherever the program happened to start.
std::optional<std::string> data_folder() {
  if (const char* d = ::getenv("TORVANE_DATA_DIR"); absolute(d)) return std::string(d);
  if (const char* x = ::getenv("XDG_DATA_HOME"); absolute(x)) return std::string(x) + "/Torvane";
  std::string home;
  if (const char* h = ::getenv("HOME"); h && *h) {
    home = h;
  } else if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    home = pw->pw_dir;
  } else {
    return std::nullopt;
  }
  return home + "/.local/share/Torvane";
}

// mkdir -p; every folder it makes is private to the user.
int make_folders(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    std::string prefix = path.substr(0, at);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  // A folder left readable to others by an earlier run is closed up.
  if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) ::chmod(path.c_str(), 0700);
  return 0;
}

std::string join(const std::string& dir, const std::string& name) { return dir + "/" + name; }

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Part files of writes running in this process. A listing removes only the
// other part files, and holds the lock while it does, so that it never
// takes the file of a write that is under way.
std::mutex parts_mutex;
std::multiset<std::string>& parts_in_use() {
  static std::multiset<std::string> parts;
  return parts;
}

class PartInUse {
 public:
  explicit PartInUse(std::string path) : path_(std::move(path)) {
    std::lock_guard<std::mutex> lock(parts_mutex);
    parts_in_use().insert(path_);
  }
  ~PartInUse() {
    std::lock_guard<std::mutex> lock(parts_mutex);
    parts_in_use().erase(parts_in_use().find(path_));
  }
  PartInUse(const PartInUse&) = delete;
  PartInUse& operator=(const PartInUse&) = delete;

 private:
  std::string path_;
};

Status failed_write(const std::string& part, int error_number) {
  ::unlink(part.c_str());
  return fail(os_error_text(error_number));
}

}  // namespace

Result<std::string> backup_dir() {
  auto base = data_folder();
  if (!base) return fail("No app data folder");
  std::string dir = *base + "/backups";
  if (int e = make_folders(dir)) return fail(os_error_text(e));
  return dir;
}

std::string backup_file_name(const std::string& key) {
  static const char* hex = "0123456789abcdef";
  std::string out = kPrefix;
  for (char c : key) {
    auto b = static_cast<unsigned char>(c);
    bool kept =
        (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_';
    if (kept) {
      out += c;
    } else {
      out += '~';
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out + kSuffix;
}

std::optional<std::string> backup_key_from_file_name(const std::string& name) {
  if (name.size() < 7 || name.rfind(kPrefix, 0) != 0 || !ends_with(name, kSuffix)) return std::nullopt;
  std::string_view middle(name.data() + 3, name.size() - 7);
  std::string key;
  for (std::size_t i = 0; i < middle.size(); ++i) {
    if (middle[i] != '~') {
      key += middle[i];
      continue;
    }
    if (i + 2 >= middle.size()) return std::nullopt;
    int hi = hex_value(middle[i + 1]);
    int lo = hex_value(middle[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  if (!is_valid_utf8(key)) return std::nullopt;
  return key;
}

Result<std::vector<std::string>> backup_keys() {
  TV_TRY(std::string dir, backup_dir());
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> listing(::opendir(dir.c_str()));
  if (!listing) return fail(os_error_text(errno));
  std::vector<std::string> keys;
  std::lock_guard<std::mutex> lock(parts_mutex);
  for (;;) {
    errno = 0;
    dirent* entry = ::readdir(listing.get());
    if (!entry) {
      if (errno != 0) return fail(os_error_text(errno));
      break;
    }
    std::string name = entry->d_name;
    if (ends_with(name, std::string(kSuffix) + kPartSuffix) && name.rfind(kPrefix, 0) == 0) {
      // Left by a write that never finished; its key's backup is the one before.
      std::string path = join(dir, name);
      if (!parts_in_use().count(path)) ::unlinkat(::dirfd(listing.get()), name.c_str(), 0);
      continue;
    }
    if (auto key = backup_key_from_file_name(name)) keys.push_back(std::move(*key));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

Result<std::optional<std::string>> backup_get(const std::string& key) {
  TV_TRY(std::optional<StampedBackup> found, backup_get_stamped(key));
  if (!found) return std::optional<std::string>();
  return std::optional<std::string>(std::move(found->text));
}

Result<std::optional<StampedBackup>> backup_get_stamped(const std::string& key) {
  TV_TRY(std::string dir, backup_dir());
  UniqueFd fd = open_fd(join(dir, backup_file_name(key)), O_RDONLY);
  if (!fd) {
    if (errno == ENOENT) return std::optional<StampedBackup>();
    return fail(os_error_text(errno));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(os_error_text(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error_text(errno));
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  std::int64_t ms = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return std::optional<StampedBackup>(StampedBackup{lossy_utf8(bytes), ms});
}

Status backup_put(const std::string& key, const std::string& text, std::int64_t time_ms, const BackupWriter& writer) {
  return backup_put(key, SharedBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), nullptr), time_ms,
                    writer);
}

Status backup_put(const std::string& key, const SharedBytes& text, std::int64_t time_ms, const BackupWriter& writer) {
  auto flush_fn = writer.flush ? writer.flush : &::fsync;

  TV_TRY(std::string dir, backup_dir());
  std::string target = join(dir, backup_file_name(key));
  std::string part = target + kPartSuffix;
  PartInUse in_use(part);

  // Private to the user: the file holds unsaved text in the clear. A part
  // file left by a crash keeps its old mode through O_TRUNC, hence fchmod.
  UniqueFd fd = open_fd(part, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  if (!fd) return failed_write(part, errno);
  if (::fchmod(fd.get(), 0600) != 0) return failed_write(part, errno);

  if (!writer.write) {
    // Bytes that come with their file go file to file in the kernel.
    if (int e = write_bytes(fd.get(), text)) return failed_write(part, e);
  } else {
    const auto* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      ssize_t n = writer.write(fd.get(), data, left);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failed_write(part, errno);
      if (n == 0) return failed_write(part, EIO);
      data += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  // The time orders this copy against one the page had to keep elsewhere.
  set_mtime_fd(fd.get(), static_cast<double>(time_ms));
  // A flush that fails means the text may never reach the disk: the old
  // backup is worth more than a new one that may be torn.
  int rc;
  do {
    rc = flush_fn(fd.get());
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return failed_write(part, errno);
  if (int e = fd.close_checked()) return failed_write(part, e);

  if (::rename(part.c_str(), target.c_str()) != 0) return failed_write(part, errno);

  // The rename itself reaches the disk only with the folder.
  UniqueFd folder = open_fd(dir, O_RDONLY | O_DIRECTORY);
  if (!folder) return fail(os_error_text(errno));
  do {
    rc = ::fsync(folder.get());
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 && errno != EINVAL) return fail(os_error_text(errno));
  return {};
}

Status backup_delete(const std::string& key) {
  TV_TRY(std::string dir, backup_dir());
  if (::unlink(join(dir, backup_file_name(key)).c_str()) != 0 && errno != ENOENT) return fail(os_error_text(errno));
  return {};
}

}  // namespace tv
