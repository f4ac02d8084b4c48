/*
 * Moves bytes between open files and, on top of that, duplicates whole entries. ByteMover tries
 * the kernel's copy first and, once refused, stays with its buffer for the rest of its life.
 * copy_tree picks the method by the entry's own type and calls itself for what a folder holds; the
 * first error ends the walk, and whatever was created by then stays.
 */
#include "fsops/tree_copy_io.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>

#include "fsops/io_fd.hpp"
#include "fsops/tree_dir_stream.hpp"

namespace tv {

int ByteMover::move(int in, int out, std::size_t want, std::size_t& moved) {
  moved = 0;
  while (moved < want) {
    if (in_kernel_) {
      // Null offsets make the call use and advance both files' own positions, so a later fallback
      // to read continues exactly where the kernel stopped.
      ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, want - moved, 0);
      if (n > 0) {
        moved += static_cast<std::size_t>(n);
        continue;
      }
      if (n == 0) return 0;
      if (errno == EINTR) continue;
      // Nothing was copied by this call, so falling back loses nothing.
      if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM) return errno;
      in_kernel_ = false;
    }
    if (buffer_.empty()) buffer_.resize(buffer_size_);
    std::size_t ask = std::min(buffer_.size(), want - moved);
    ssize_t n = ::read(in, buffer_.data(), ask);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    if (int e = write_all(out, buffer_.data(), static_cast<std::size_t>(n))) return e;
    moved += static_cast<std::size_t>(n);
  }
  return 0;
}

namespace {

int copy_regular(const std::string& from, const std::string& to, mode_t mode) {
  UniqueFd in = open_fd(from, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!in) return errno;
  // Private to the owner while it fills; the source's mode is set only after the last byte.
  UniqueFd out = open_fd(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (!out) return errno;
  ByteMover mover(1 << 20);
  for (;;) {
    std::size_t moved = 0;
    if (int e = mover.move(in.get(), out.get(), 1 << 20, moved)) return e;
    if (moved == 0) break;
  }
  ::fchmod(out.get(), mode & 07777);
  if (int e = fsync_fd(out.get()); e && e != EINVAL) return e;
  return out.close_checked();
}

}  // namespace

int copy_tree(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) {
    // readlink adds no terminator and returns the length: a size of 11 gives a 12-byte buffer, cut
    // back to 11. Links that report size 0 get 4097 bytes.
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    target.resize(static_cast<std::size_t>(n));
    return ::symlink(target.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  if (S_ISREG(st.st_mode)) return copy_regular(from, to, st.st_mode);
  if (!S_ISDIR(st.st_mode)) return EOPNOTSUPP;
  // Owner-only but writable while it is filled; the source's mode, which may forbid writing,
  // follows after the children.
  if (::mkdir(to.c_str(), 0700) != 0) return errno;
  DirStream dir = open_dir_at(AT_FDCWD, from);
  if (!dir) return errno;
  while (dirent* ent = ::readdir(dir.get())) {
    std::string name = ent->d_name;
    if (name == "." || name == "..") continue;
    if (int e = copy_tree(from + "/" + name, to + "/" + name)) return e;
  }
  ::chmod(to.c_str(), st.st_mode & 07777);
  return 0;
}

}  // namespace tv
