// The two guards every search read goes through: folders on pseudo file
// systems (proc, sysfs, devtmpfs, cgroup and the like) are never entered,
// and a file is opened only in a way that cannot block and then read only
// when its descriptor is a regular file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "fsops/io_fd.hpp"
#include "fsops/tree_dir_stream.hpp"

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

// Memory that grows and is never cleared: the per-thread buffers of the
// walk, where zero-filling every file's buffer would cost as much as
// reading it.
class ByteBuffer {
 public:
  char* reserve(std::size_t n) {
    if (n > cap_) {
      cap_ = std::max(n, cap_ * 2);
      data_ = std::make_unique_for_overwrite<char[]>(cap_);
    }
    return data_.get();
  }
  char* data() const { return data_.get(); }
  std::size_t capacity() const { return cap_; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t cap_ = 0;
};

// Opens a folder of the walk. Below the start a link is never followed; the
// start itself may be a link to a folder, which the user chose.
DirStream open_walk_dir(const std::string& path, bool is_start);

// Reads up to `limit` bytes into `out` (resized to what arrived); false
// on a read error. `size_hint` is the size the file is expected to have.
bool read_up_to(int fd, std::string& out, std::size_t limit, std::size_t size_hint);
// The same into a buffer; answers the number of bytes read, or -1.
long long read_up_to(int fd, ByteBuffer& out, std::size_t limit, std::size_t size_hint);

}  // namespace tv
