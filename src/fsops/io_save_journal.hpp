// The saves that began and have not ended, one small note each in the data
// folder's "unfinished-saves": a save killed between its chunks leaves its
// part file beside a target that nothing may ever name again (a Save As to
// a new name), so the next start reads the notes and removes the stale
// part files beside each target. A note holds the target's path; it is
// written before the first byte of the part file and removed once the part
// file is committed or gone.
#pragma once

#include <time.h>

#include <optional>
#include <string>

#include "fsops/io_parts.hpp"

namespace tv {

class SaveJournal {
 public:
  // `folder`: where the notes go; none keeps no notes.
  using Folder = std::optional<std::string> (*)();
  explicit SaveJournal(Folder folder) : folder_(folder) {}

  // Best effort: a save goes on when its note cannot be written.
  void begun(const std::string& tag, const std::string& target) const;
  void ended(const std::string& tag) const;
  // The notes written before `before`: the stale part files beside each
  // target go (`parts` keeps only those last changed before its own
  // moment), and then the note. Answers how many part files went.
  int clean_earlier(LeftoverParts& parts, struct timespec before) const;

 private:
  Folder folder_;
};

// The program's: "unfinished-saves" in the data folder.
const SaveJournal& save_journal();

// Run once at start, on a thread of its own: the part files of the saves
// that earlier runs left unfinished.
void clean_unfinished_saves();

}  // namespace tv
