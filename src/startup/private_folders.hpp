// The folders that hold what the program keeps about the user's files (its
// data folder with the backups, the web view's storage with local storage,
// IndexedDB, the local history and the session texts, and its caches) are
// the user's alone: folders 0700, files 0600. Made so when missing, and
// closed up when an earlier run or another program left them readable.
#pragma once

#include <string>

namespace tv {

// Creates `folder` (and its missing parents, private) and takes the group
// and other bits off it and off everything below it that this user owns.
// Links are never followed. Best effort: a failure is skipped.
void keep_folder_private(const std::string& folder);

}  // namespace tv
