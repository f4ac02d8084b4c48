// Part files that earlier runs left beside a file: a save killed between
// its chunks leaves one, tens of megabytes, that no later commit renames
// away. They are removed when the same file is saved again or named again at
// start. The complete copy that an in-place save keeps while it overwrites
// the target bears another name (".qm-keep-") and is never touched here.
#pragma once

#include <time.h>

#include <string>

namespace tv {

// The complete new bytes of an in-place save: name + ".qm-keep-" + tag.
std::string keep_file_path(const std::string& target, const std::string& tag);

// When this process started (the clock files are stamped by).
const struct timespec& process_start_time();

// Removes the part files of `target` (name + ".qm-part-" + a tag of ASCII
// letters and digits) last changed before `before`: a save of a running
// process touches its part file at every chunk, so it is never among them.
// Answers how many went.
int remove_stale_part_files(const std::string& target, const struct timespec& before = process_start_time());

}  // namespace tv
