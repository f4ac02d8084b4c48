/*
 * Copies one regular file to a target path by one of two routes, chosen by size. fs_copy resolves
 * both drive paths and ties the work to an operation's cancel flag; copy_file_with_progress then
 * vets and opens the source and hands the descriptor, with its fstat result, to copy_small or
 * copy_large. Both refuse a target that is the source, loop over ByteMover until it moves nothing,
 * and then set mode and times. The large route works in a temporary sibling, which TempFile
 * deletes on every exit before the final rename.
 */
#include "fsops/tree_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "core/paths.hpp"
#include "drives/io_error.hpp"
#include "fsops/io_fd.hpp"
#include "fsops/tree_copy_io.hpp"
#include "fsops/tree_mkdir.hpp"

namespace tv {

namespace {

// Numbers the large copies of this process, so two running at once towards the same target get
// different temporary names.
std::atomic<std::uint64_t> g_large_copies{0};

const char* const kSameFile = "The source and the target are the same file";

// Inode numbers are unique only within one device, so both fields must match.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Has to run after the last write, because writing would set the modification time anew. A failure
// here does not fail the copy.
void copy_times(int fd, const struct stat& from) {
  struct timespec times[2] = {from.st_atim, from.st_mtim};
  ::futimens(fd, times);
}

// Removes the temporary sibling unless the copy was committed.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  ~TempFile() {
    fd.reset();
    if (!committed_) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }
  void committed() { committed_ = true; }
  UniqueFd fd;

 private:
  std::string path_;
  bool committed_ = false;
};

Status copy_small(int in, const struct stat& src, const std::string& to, const Channel& progress) {
  // Opened without truncating so that a target which is the source itself
  // (the same path, a hard link or a link to it) is found before any harm.
  UniqueFd out = open_fd(to, O_WRONLY | O_CREAT, src.st_mode & 07777);
  if (!out) return fail(io_error_text(errno));
  struct stat dst {};
  if (::fstat(out.get(), &dst) != 0) return fail(io_error_text(errno));
  if (same_file(src, dst)) return fail(kSameFile);
  // Without this, a shorter source would leave the old tail behind: 10 bytes written over a
  // 30-byte target would keep 20 old ones.
  if (::ftruncate(out.get(), 0) != 0) return fail(io_error_text(errno));
  ByteMover mover(1 << 20);
  for (;;) {
    std::size_t moved = 0;
    // Asks for 8 MiB at a time; when the kernel copy is unavailable, the 1 MiB buffer is filled
    // about eight times per call.
    if (int e = mover.move(in, out.get(), kCopyBlock, moved)) return fail(io_error_text(e));
    if (moved == 0) break;
  }
  ::fchmod(out.get(), src.st_mode & 07777);
  copy_times(out.get(), src);
  // Some file systems report a failed delayed write only at close, so success is not announced
  // before this.
  if (int e = out.close_checked()) return fail(io_error_text(e));
  progress.send(static_cast<std::uint64_t>(src.st_size));
  return {};
}

Status copy_large(int in, const struct stat& src, const std::string& to, const CancelFlag& cancel,
                  const Channel& progress) {
  struct stat dst {};
  // Compared by path, as this route never opens the target; a target that does not exist yet
  // simply passes.
  if (::stat(to.c_str(), &dst) == 0 && same_file(src, dst)) return fail(kSameFile);

  std::uint64_t n = g_large_copies.fetch_add(1);
  TempFile temp(to + ".qm-part-c" + std::to_string(::getpid()) + std::to_string(n));
  // Created exclusively and never through a link: a leftover of an earlier
  // run is removed (the name, not what it may point to) and made anew.
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  temp.fd = open_fd(temp.path(), flags, 0666);
  if (!temp.fd && errno == EEXIST && ::unlink(temp.path().c_str()) == 0) temp.fd = open_fd(temp.path(), flags, 0666);
  if (!temp.fd) {
    int e = errno;
    // Only disarms the destructor here; nothing has been renamed.
    if (e == EEXIST) temp.committed();  // not ours to remove
    return fail(io_error_text(e));
  }

  if (cancelled(cancel)) return fail("Cancelled");
  ByteMover mover(kCopyBlock);
  for (;;) {
    std::size_t moved = 0;
    if (int e = mover.move(in, temp.fd.get(), kCopyBlock, moved)) return fail(io_error_text(e));
    if (moved == 0) break;
    // A 100 MiB file sends twelve messages of 8 MiB and a last one of 4 MiB.
    progress.send(static_cast<std::uint64_t>(moved));
    // Returning drops the temporary file and leaves an existing target as it was.
    if (cancelled(cancel)) return fail("Cancelled");
  }
  ::fchmod(temp.fd.get(), src.st_mode & 07777);
  copy_times(temp.fd.get(), src);
  // A copy whose bytes never reached the disk is no copy.
  if (int e = fsync_fd(temp.fd.get()); e && e != EINVAL) return fail(io_error_text(e));
  if (int e = temp.fd.close_checked()) return fail(io_error_text(e));
  // Replaces the target in one step, so whoever opens that name finds either the old file or the
  // complete new one.
  if (::rename(temp.path().c_str(), to.c_str()) != 0) return fail(io_error_text(errno));
  temp.committed();
  return {};
}

}  // namespace

Status copy_file_with_progress(const std::string& from, const std::string& to, const CancelFlag& cancel,
                               const Channel& progress) {
  struct stat src {};
  if (::stat(from.c_str(), &src) != 0) return fail(io_error_text(errno));
  if (S_ISDIR(src.st_mode)) return fail("Is a folder");
  std::string parent = parent_path(to);
  if (!parent.empty())
    if (int e = make_dirs(parent)) return fail(io_error_text(e));

  // Non-blocking, so a FIFO put in the source's place cannot hang the open.
  UniqueFd in = open_fd(from, O_RDONLY | O_NONBLOCK);
  if (!in) return fail(io_error_text(errno));
  // Asked again on the descriptor, since the path may have come to name something else after the
  // first stat. The size, mode and times used from here on belong to the file really opened.
  if (::fstat(in.get(), &src) != 0) return fail(io_error_text(errno));
  if (S_ISDIR(src.st_mode)) return fail("Is a folder");
  if (!S_ISREG(src.st_mode)) return fail("Not a regular file");
  ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  // Exactly 64 MiB (67,108,864 bytes) already takes the large route.
  if (static_cast<std::uint64_t>(src.st_size) < kLargeCopyThreshold) return copy_small(in.get(), src, to, progress);
  return copy_large(in.get(), src, to, cancel, progress);
}

Status fs_copy(AppState& st, const std::string& from_drive, const std::vector<std::string>& from_path,
               const std::string& to_drive, const std::vector<std::string>& to_path, std::uint32_t op,
               const Channel& progress) {
  OperationScope scope(st.ops, op);
  TV_TRY(std::string from, st.drives.resolve_drive_path(from_drive, from_path));
  TV_TRY(std::string to, st.drives.resolve_drive_path(to_drive, to_path));
  if (to_path.empty()) return fail("Invalid path");
  return copy_file_with_progress(from, to, scope.flag(), progress);
}

}  // namespace tv
