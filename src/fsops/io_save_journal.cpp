/*
 * Records running saves as small files named by tag, so that a later start can find the part files
 * a killed run left behind. The notes on disk are the state the calls share: begun creates one,
 * ended unlinks it, and clean_earlier lists the old ones, passes their targets to LeftoverParts
 * and unlinks them. Failures are swallowed, so without a folder nothing is recorded.
 */
#include "fsops/io_save_journal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "drives/drive_table.hpp"
#include "fsops/io_fd.hpp"

namespace tv {

namespace {

constexpr const char* kFolder = "unfinished-saves";
// A target path is never longer than this; a longer note is no note of ours.
constexpr std::size_t kLongestNote = 1 << 16;

// The tag becomes a file name as it stands, so no slash or dot may pass; the same test skips "."
// and ".." when the folder is listed.
bool tag_name(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

std::optional<std::string> journal_folder() {
  auto dir = data_dir();
  if (!dir) return std::nullopt;
  return *dir + "/" + kFolder;
}

// Strictly earlier: for a moment of 100 s 500 ns, a note changed at 100 s 499 ns is old and one at
// 100 s 500 ns stays.
bool before_moment(const struct stat& st, const struct timespec& moment) {
  return st.st_ctim.tv_sec < moment.tv_sec ||
         (st.st_ctim.tv_sec == moment.tv_sec && st.st_ctim.tv_nsec < moment.tv_nsec);
}

}  // namespace

void SaveJournal::begun(const std::string& tag, const std::string& target) const {
  auto folder = folder_ ? folder_() : std::nullopt;
  if (!folder || !tag_name(tag)) return;
  // The notes name the user's files: private to the user, like the backups.
  if (::mkdir(folder->c_str(), 0700) != 0 && errno == ENOENT) {
    if (make_dirs(*folder) == 0) (void)::chmod(folder->c_str(), 0700);
  }
  UniqueFd fd = open_fd(*folder + "/" + tag, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  if (!fd) return;
  (void)write_all(fd.get(), reinterpret_cast<const std::uint8_t*>(target.data()), target.size());
}

void SaveJournal::ended(const std::string& tag) const {
  auto folder = folder_ ? folder_() : std::nullopt;
  if (!folder || !tag_name(tag)) return;
  (void)::unlink((*folder + "/" + tag).c_str());
}

int SaveJournal::clean_earlier(LeftoverParts& parts, struct timespec before) const {
  auto folder = folder_ ? folder_() : std::nullopt;
  if (!folder) return 0;
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> listing(::opendir(folder->c_str()));
  if (!listing) return 0;
  // Names are gathered first and unlinked later, so the folder does not change under the listing.
  std::vector<std::string> notes;
  while (dirent* entry = ::readdir(listing.get())) {
    std::string name = entry->d_name;
    struct stat st {};
    if (!tag_name(name) || ::fstatat(::dirfd(listing.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // A note of a save that runs now, in this run or another, stays.
    if (S_ISREG(st.st_mode) && before_moment(st, before)) notes.push_back(std::move(name));
  }
  int removed = 0;
  for (const auto& name : notes) {
    const std::string path = *folder + "/" + name;
    UniqueFd fd = open_fd(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    std::string target;
    if (fd) {
      // One byte over the limit, so that a note too long shows itself: 65537 bytes read leave the
      // target empty.
      std::string buffer(kLongestNote + 1, '\0');
      ssize_t n;
      do {
        n = ::read(fd.get(), buffer.data(), buffer.size());
      } while (n < 0 && errno == EINTR);
      if (n > 0 && static_cast<std::size_t>(n) <= kLongestNote)
        target.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    // Without an absolute path no part file is looked for, but the note goes either way.
    if (!target.empty() && target[0] == '/') removed += parts.remove_for(target);
    (void)::unlink(path.c_str());
  }
  return removed;
}

const SaveJournal& save_journal() {
  static const SaveJournal journal(journal_folder);
  return journal;
}

void clean_unfinished_saves() { (void)save_journal().clean_earlier(leftover_parts(), leftover_parts().moment()); }

}  // namespace tv
