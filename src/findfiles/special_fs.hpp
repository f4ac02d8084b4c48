// The two guards every search read goes through: folders on pseudo file
// systems (proc, sysfs, devtmpfs, cgroup and the like) are never entered,
// and a file is opened only in a way that cannot block and then read only
// when its descriptor is a regular file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <set>
#include <string>

#include "fsops/io_fd.hpp"

namespace tv {

// The devices of this process's mounts of pseudo file systems, read once
// from the mount table (devtmpfs has the magic of tmpfs and is only found
// there by its type name).
class PseudoMounts {
 public:
  static PseudoMounts read();
  // True when the open folder `fd` lies on a pseudo file system.
  bool is_pseudo(int fd, dev_t dev) const;

 private:
  std::set<dev_t> devices_;
};

// Opens `name` in the folder `dir_fd` read-only, non-blocking and without
// following a link, and fills `st` from the descriptor. Answers an invalid
// descriptor (errno set) when the open fails or the entry is not a
// regular file (errno EINVAL then). `follow` lets the last step be a link.
UniqueFd open_regular_at(int dir_fd, const char* name, struct stat& st, bool follow = false);

// Reads up to `limit` bytes into `out` (resized to what arrived); false
// on a read error. `size_hint` is the size the file is expected to have.
bool read_up_to(int fd, std::string& out, std::size_t limit, std::size_t size_hint);

}  // namespace tv
