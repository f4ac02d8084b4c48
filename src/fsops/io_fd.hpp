// A file descriptor that closes itself, and the small POSIX loops the file
// commands share (full writes, EINTR retries, folder creation).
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

namespace tv {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }
  // Gives up ownership: the caller closes the descriptor.
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Closes now and reports the errno of a failed close (0 on success): a
  // failed close can be the first sign that buffered data never arrived.
  int close_checked() {
    if (fd_ < 0) return 0;
    int rc = ::close(std::exchange(fd_, -1));
    return rc == 0 || errno == EINTR ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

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
