/*
 * Deletes stale part files of a target from a remembered list of its folder. The first call for a
 * folder reads it and stores the names that look stale; every call then picks the target's own
 * names, checks each again and unlinks it. The lists are shared under one mutex, held during the
 * disk work too, so calls on one object run one after another.
 */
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

// Must stay equal to the mark that part_file_path writes, or no part file is recognized.
constexpr const char* kPartMark = ".qm-part-";

struct timespec now_realtime() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return ts;
}

// Taken before main runs; no save can start earlier.
const struct timespec kStarted = now_realtime();

bool tag_chars(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// True for "<name>.qm-part-<tag>" with a well-formed tag.
bool part_of(const std::string& entry, const std::string& name) {
  // The rest after the prefix must be a pure tag: "a.qm-part-b.qm-part-1" is not a part of "a",
  // since "b.qm-part-1" holds dots and dashes.
  const std::string prefix = name + kPartMark;
  return entry.size() > prefix.size() && entry.compare(0, prefix.size(), prefix) == 0 &&
         tag_chars(entry.substr(prefix.size()));
}

bool is_part_name(const std::string& entry) {
  std::string::size_type at = entry.rfind(kPartMark);
  return at != std::string::npos && at > 0 && tag_chars(entry.substr(at + std::char_traits<char>::length(kPartMark)));
}

}  // namespace

std::string keep_file_path(const std::string& target, const std::string& tag) {
  std::string part = part_file_path(target, tag);
  // The last mark is the one just added; the target's own name may hold another.
  std::string::size_type at = part.rfind(kPartMark);
  return part.substr(0, at) + ".qm-keep-" + tag;
}

// The change time, which no one can set back: a running save's part file is
// newer than the moment however its modification time reads.
bool LeftoverParts::older(const struct stat& st) const {
  // Both callers stat without following links, so a symbolic link with a part file's name is
  // refused here.
  if (!S_ISREG(st.st_mode)) return false;
  return st.st_ctim.tv_sec < before_.tv_sec ||
         (st.st_ctim.tv_sec == before_.tv_sec && st.st_ctim.tv_nsec < before_.tv_nsec);
}

int LeftoverParts::remove_for(const std::string& target) {
  const std::string name = file_name_of(target);
  const std::string parent = parent_path(target);
  if (name.empty() || parent.empty()) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = stale_by_folder_.find(parent);
  if (found == stale_by_folder_.end()) {
    std::vector<std::string> stale;
    struct CloseDir {
      void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, CloseDir> listing(::opendir(parent.c_str()));
    // A folder that cannot be opened leaves the list empty, and that is remembered as well.
    while (listing) {
      dirent* entry = ::readdir(listing.get());
      if (!entry) break;
      std::string n = entry->d_name;
      struct stat st {};
      if (!is_part_name(n) || ::fstatat(::dirfd(listing.get()), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (older(st)) stale.push_back(std::move(n));
    }
    found = stale_by_folder_.emplace(parent, std::move(stale)).first;
  }
  int removed = 0;
  std::vector<std::string>& stale = found->second;
  for (auto it = stale.begin(); it != stale.end();) {
    if (!part_of(*it, name)) {
      ++it;
      continue;
    }
    // Looked at again: it may have been used or replaced since the listing.
    const std::string path = parent == "/" ? "/" + *it : parent + "/" + *it;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && older(st) && ::unlink(path.c_str()) == 0) ++removed;
    // The name goes whether or not the file was unlinked, so each is tried once; erase already
    // yields the next element.
    it = stale.erase(it);
  }
  return removed;
}

LeftoverParts& leftover_parts() {
  // Built on the first call from a copy of kStarted, which must have its value by then.
  static LeftoverParts parts(kStarted);
  return parts;
}

}  // namespace tv
