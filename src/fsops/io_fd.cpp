#include "fsops/io_fd.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "core/paths.hpp"

namespace tv {

int write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

namespace {

// Asks the disk to start writing a piece now; whether it does is its affair.
void start_writeback(int fd, off_t from, std::size_t length) {
  (void)::sync_file_range(fd, from, static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

// sendfile(2) of `size` bytes from the start of `from`. Answers the errno,
// EIO for a source that ends early, or -1 when the kernel cannot send to this
// file at all and nothing has been written yet.
int send_all(int fd, int from, std::size_t size) {
  off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at < 0) return -1;
  off_t read_at = 0;
  while (static_cast<std::size_t>(read_at) < size) {
    const off_t piece_start = at;
    std::size_t piece = std::min(kWritePiece, size - static_cast<std::size_t>(read_at));
    while (piece > 0) {
      ssize_t n = ::sendfile(fd, from, &read_at, piece);
      if (n < 0) {
        if (errno == EINTR) continue;
        int e = errno;
        if (read_at == 0 && (e == EINVAL || e == ENOSYS || e == EOPNOTSUPP)) return -1;
        return e;
      }
      if (n == 0) return EIO;
      piece -= static_cast<std::size_t>(n);
      at += n;
    }
    start_writeback(fd, piece_start, static_cast<std::size_t>(at - piece_start));
  }
  return 0;
}

}  // namespace

int write_bytes(int fd, const SharedBytes& bytes) {
  if (bytes.file() >= 0) {
    int e = send_all(fd, bytes.file(), bytes.size());
    if (e >= 0) return e;
  }
  off_t at = ::lseek(fd, 0, SEEK_CUR);
  for (std::size_t done = 0; done < bytes.size();) {
    std::size_t piece = std::min(kWritePiece, bytes.size() - done);
    if (int e = write_all(fd, bytes.data() + done, piece)) return e;
    if (at >= 0) start_writeback(fd, at + static_cast<off_t>(done), piece);
    done += piece;
  }
  return 0;
}

void close_later(UniqueFd fd) {
  if (!fd) return;
  std::thread([fd = std::move(fd)]() mutable { fd.reset(); }).detach();
}

int pwrite_all(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return 0;
}

int fsync_fd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int make_dirs(const std::string& path) {
  if (path.empty()) return ENOENT;
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  int err = errno;
  if (err == EEXIST) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    return EEXIST;
  }
  if (err != ENOENT) return err;
  // Create the missing ancestors first, then this one.
  std::string parent = parent_path(path);
  if (parent.empty() || parent == path) return ENOENT;
  if (int e = make_dirs(parent)) return e;
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  err = errno;
  if (err == EEXIST) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  }
  return err;
}

int rename_noreplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int e = errno;
  if (e != EINVAL && e != ENOSYS && e != ENOTSUP) return e;
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) {
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
  }
  // A folder cannot be linked: check, then rename, on a file system that
  // offers nothing better.
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace tv
