// Path routines of saving: the file a save through symbolic links replaces,
// the temporary sibling a file is written into, and setting a file's time.
#pragma once

#include <time.h>

#include <string>

namespace tv {

inline constexpr int kMaxLinkChain = 40;

// The part file of a save: the target's name + ".qm-part-" + tag beside it
// (inside the path when the path has no file name).
std::string part_file_path(const std::string& target, const std::string& tag);

// Follows a chain of symbolic links to the file a save must replace. A chain
// of 40 links or more, or a link that cannot be read, gives the path itself.
std::string resolve_link_chain(const std::string& path);

// Milliseconds since 1970 (above 0) as a file time.
struct timespec file_time_from_ms(double ms);

// Sets the modification time when ms is above 0, leaving the access time;
// every failure is ignored.
void set_mtime_fd(int fd, double ms);

}  // namespace tv
