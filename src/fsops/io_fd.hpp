// The small POSIX loops the file commands share (full writes, EINTR
// retries, folder creation).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "core/bytes.hpp"
#include "core/unique_fd.hpp"

namespace tv {

// open(2) retried on EINTR. Answers an invalid descriptor with errno set.
inline UniqueFd open_fd(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return UniqueFd(fd);
}

// Writes all of data; answers 0 or the errno of the failed write.
int write_all(int fd, const std::uint8_t* data, std::size_t size);
// Appends all of `bytes` at the descriptor's offset; answers 0 or the errno.
// Bytes that come with their file go file to file in the kernel, and the
// disk is asked to start writing each piece as soon as it is in, so the
// closing fsync finds most of the file already there.
int write_bytes(int fd, const SharedBytes& bytes);
// The pieces `write_bytes` hands to the kernel at once (tests).
inline constexpr std::size_t kWritePiece = 8u << 20;
// Closes the descriptor on a thread of its own: the last close of a large
// file that has lost its name frees its blocks, which can take longer than
// writing a new file of the same size.
void close_later(UniqueFd fd);
// pwrite(2) of all of data at offset; answers 0 or the errno.
int pwrite_all(int fd, const std::uint8_t* data, std::size_t size, off_t offset);
// fsync(2) retried on EINTR; answers 0 or the errno.
int fsync_fd(int fd);
// Creates the folder and every missing ancestor (mode 0777 before the
// umask); answers 0 or the errno of the step that failed.
int make_dirs(const std::string& path);

// Renames `from` to `to` only when nothing is at `to`: 0, or the errno
// (EEXIST when the name is taken). Where the file system cannot rename that
// way, a file is linked under the new name and the old one unlinked, which
// refuses a taken name just the same.
int rename_noreplace(const std::string& from, const std::string& to);

}  // namespace tv
