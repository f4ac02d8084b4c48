#include "fsops/io_parts.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "core/paths.hpp"
#include "fsops/io_links.hpp"

namespace tv {

namespace {

constexpr const char* kPartMark = ".qm-part-";

struct timespec now_realtime() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return ts;
}

// Taken before main runs; no save can start earlier.
const struct timespec kStarted = now_realtime();

bool earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool tag_chars(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

}  // namespace

std::string keep_file_path(const std::string& target, const std::string& tag) {
  std::string part = part_file_path(target, tag);
  std::string::size_type at = part.rfind(kPartMark);
  return part.substr(0, at) + ".qm-keep-" + tag;
}

const struct timespec& process_start_time() { return kStarted; }

int remove_stale_part_files(const std::string& target, const struct timespec& before) {
  const std::string name = file_name_of(target);
  const std::string parent = parent_path(target);
  if (name.empty() || parent.empty()) return 0;
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> listing(::opendir(parent.c_str()));
  if (!listing) return 0;
  const std::string prefix = name + kPartMark;
  int removed = 0;
  while (dirent* entry = ::readdir(listing.get())) {
    std::string n = entry->d_name;
    if (n.size() <= prefix.size() || n.compare(0, prefix.size(), prefix) != 0) continue;
    if (!tag_chars(n.substr(prefix.size()))) continue;
    struct stat st {};
    if (::fstatat(::dirfd(listing.get()), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // The change time, which no one can set back: a running save's part
    // file is newer than this process however its modification time reads.
    if (!S_ISREG(st.st_mode) || !earlier(st.st_ctim, before)) continue;
    if (::unlinkat(::dirfd(listing.get()), n.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace tv
