// An open folder listing that closes itself, opened relative to a folder
// descriptor without following a link at the last step.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

namespace tv {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};
using DirStream = std::unique_ptr<DIR, DirCloser>;

// Opens the folder `name` inside `at` (AT_FDCWD for a path). A link, a FIFO
// or a device is never opened as a folder: O_DIRECTORY|O_NOFOLLOW refuse it
// before anything can block. Null with errno set on failure.
inline DirStream open_dir_at(int at, const std::string& name) {
  int fd;
  do {
    fd = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    int e = errno;
    ::close(fd);
    errno = e;
    return nullptr;
  }
  return DirStream(d);
}

}  // namespace tv
