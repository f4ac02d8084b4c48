// The parallel folder walk behind the candidate search: several threads
// take folders from one shared stack, read each folder once, push its
// subfolders and hand every other entry to the visitor. Links are never
// followed, pseudo file systems are never entered, ignore files and the
// exclude patterns prune entries before the visitor sees them.
#pragma once

#include <dirent.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "findfiles/patterns.hpp"
#include "bridge/operations.hpp"

namespace tv {

struct WalkEntry {
  int dir_fd;             // the open folder that holds the entry
  std::string_view name;  // the entry's name as bytes (NUL-terminated)
  std::string_view rel;   // its path below the start, "a/b/name"
  unsigned char type;     // DT_REG, DT_LNK, DT_FIFO ... (never DT_DIR)
  bool valid_names;       // every name on `rel` is valid UTF-8
};

struct WalkOptions {
  bool recursive = true;                // false: the folder's own entries only
  bool ignore_files = false;            // honour .ignore, .gitignore and git's excludes
  std::optional<NamePatterns> exclude;  // names of entries to leave out
  unsigned threads = 4;
  CancelFlag cancel;  // checked at every entry
  // Asked before a folder below the start is read, with its path below the
  // start ("a/b"); false leaves the folder and all below it out.
  std::function<bool(std::string_view)> enter;
};

// The visitor runs on the walker's threads at the same time; answering
// false ends the walk for every thread. Subfolders are taken roughly in the
// order of their lower-cased names, so the first names in that order are
// reached early.
using WalkVisitor = std::function<bool(const WalkEntry&)>;

void parallel_walk(const std::string& root, const WalkOptions& options, const WalkVisitor& visit);

// The machine's parallelism, at most 12; 4 when it is not known.
unsigned walker_threads();

}  // namespace tv
