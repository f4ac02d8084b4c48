// Part files that earlier runs left beside a file: a save killed between
// its chunks leaves one, tens of megabytes, that no later commit renames
// away. They are removed when the same file is saved again or named again at
// start. The complete copy that an in-place save keeps while it overwrites
// the target bears another name (".qm-keep-") and is never touched here.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tv {

// The complete new bytes of an in-place save: name + ".qm-keep-" + tag.
std::string keep_file_path(const std::string& target, const std::string& tag);

// The part files (name + ".qm-part-" + a tag of ASCII letters and digits)
// last changed before a moment: for the program, its own start, so a save
// of any running process, which touches its part file at every chunk, is
// never among them. A folder is listed once; what was older then can only
// go, so later saves in it look only at those names again.
class LeftoverParts {
 public:
  explicit LeftoverParts(struct timespec before) : before_(before) {}
  // Removes the leftover part files of `target`; answers how many went.
  int remove_for(const std::string& target);
  // The moment: what changed before it is stale.
  struct timespec moment() const {
    return before_;
  }

 private:
  bool older(const struct stat& st) const;

  struct timespec before_;
  std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> stale_by_folder_;
};

// The program's own, with its start as the moment.
LeftoverParts& leftover_parts();

}  // namespace tv
