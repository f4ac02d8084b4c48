#include "fsops/io_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/paths.hpp"
#include "drives/io_error.hpp"
#include "fsops/io_fd.hpp"
#include "fsops/io_links.hpp"
#include "fsops/io_parts.hpp"
#include "fsops/io_save_journal.hpp"

namespace tv {

namespace {

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

void remove_quietly(const std::string& path) { (void)::unlink(path.c_str()); }

// An old file this large is let go after the save answers.
constexpr off_t kLateCloseFrom = 16 << 20;

Error fail_and_remove(UniqueFd& fd, const std::string& part, int err) {
  fd.reset();
  remove_quietly(part);
  return fail(io_error_text(err));
}

// Makes a rename durable: the folder's entry is flushed too. Best effort.
void sync_folder(const std::string& folder) {
  UniqueFd dir = open_fd(folder, O_RDONLY | O_DIRECTORY);
  if (dir) (void)fsync_fd(dir.get());
}

struct CopyOutcome {
  int error = 0;
  bool touched_target = false;
};

// Overwrites a file that has several names in place, so that every name
// sees the new content. The target is never cut short before the new bytes
// are in it: space is reserved first, the bytes are written over the old
// ones, and only then is any old tail cut off.
CopyOutcome copy_in_place(const std::string& part, const std::string& target, double mtime) {
  CopyOutcome out;
  UniqueFd src = open_fd(part, O_RDONLY | O_NOFOLLOW);
  if (!src) return {errno, false};
  struct stat sst {};
  if (::fstat(src.get(), &sst) != 0) return {errno, false};
  UniqueFd dst = open_fd(target, O_WRONLY | O_NONBLOCK | O_NOCTTY);
  if (!dst) return {errno, false};
  struct stat dst_st {};
  if (::fstat(dst.get(), &dst_st) != 0) return {errno, false};
  if (!S_ISREG(dst_st.st_mode)) return {EINVAL, false};
  const off_t size = sst.st_size;
  if (size > dst_st.st_size) {
    // Claim the blocks now so a full disk fails before any old byte is lost.
    if (::fallocate(dst.get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
      int e = errno;
      if (e == ENOSPC || e == EDQUOT || e == EFBIG) return {e, false};
    }
  }
  std::vector<std::uint8_t> buf(std::min<off_t>(std::max<off_t>(size, 1), 1 << 20));
  off_t offset = 0;
  while (offset < size) {
    ssize_t n = ::pread(src.get(), buf.data(), buf.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.error = errno;
      return out;
    }
    if (n == 0) break;  // the part file shrank: copy what is there
    out.touched_target = true;
    if (int e = pwrite_all(dst.get(), buf.data(), static_cast<std::size_t>(n), offset)) {
      out.error = e;
      return out;
    }
    offset += n;
  }
  if (dst_st.st_size > offset) {
    out.touched_target = true;
    if (::ftruncate(dst.get(), offset) != 0) {
      out.error = errno;
      return out;
    }
  }
  set_mtime_fd(dst.get(), mtime);
  if (int e = fsync_fd(dst.get())) {
    out.error = e;
    return out;
  }
  out.error = dst.close_checked();
  return out;
}

}  // namespace

bool valid_write_tag(const std::string& tag) {
  return !tag.empty() && tag.size() <= 32 && std::all_of(tag.begin(), tag.end(), ascii_alnum);
}

bool valid_abort_tag(const std::string& tag) {
  return !tag.empty() && std::all_of(tag.begin(), tag.end(), ascii_alnum);
}

Status write_chunk(DriveState& drives, const WriteHdr& h, std::span<const std::uint8_t> chunk) {
  return write_shared_chunk(drives, h, SharedBytes(chunk.data(), chunk.size(), nullptr));
}

Status write_shared_chunk(DriveState& drives, const WriteHdr& h, const SharedBytes& chunk) {
  if (h.path.empty()) return fail("Invalid path");
  TV_TRY(std::string real, drives.resolve_drive_path(h.drive, h.path));
  if (!valid_write_tag(h.tag)) return fail("Bad write tag");
  const std::string target = resolve_link_chain(real);
  struct stat st {};
  const bool existing = ::stat(target.c_str(), &st) == 0;
  if (existing && S_ISDIR(st.st_mode)) return fail("A folder with this name exists");
  const std::string parent = parent_path(target);
  if (file_name_of(target).empty() || parent.empty()) return fail("Invalid path");
  if (int e = make_dirs(parent)) return fail(io_error_text(e));

  // The part file is ours alone: a link planted at its name is never
  // followed, and a save's first chunk always starts a fresh file.
  const std::string part = part_file_path(target, h.tag);
  // The save's note goes once its part file is committed or gone; a kill
  // between chunks leaves it for the next start.
  struct NoteEnd {
    const std::string& tag;
    bool keep = false;
    ~NoteEnd() {
      if (!keep) save_journal().ended(tag);
    }
  } note{h.tag};
  // A pipe, a device or a socket is never replaced by a file; one put in
  // the file's place between chunks ends the save.
  if (existing && !S_ISREG(st.st_mode)) {
    if (h.append) remove_quietly(part);
    return fail("Not a regular file");
  }
  UniqueFd fd;
  if (!h.append) {
    // Part files a killed run left beside this file go before a new one
    // takes room on the same disk.
    (void)leftover_parts().remove_for(target);
    remove_quietly(part);
    save_journal().begun(h.tag, target);
    // Never readable by more people than the file it replaces, from its
    // first byte on; the owner writes and reads it until it is committed.
    const mode_t mode = existing ? ((st.st_mode & 0777) | S_IRUSR | S_IWUSR) : 0666;
    fd = open_fd(part, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
  } else {
    // A later chunk whose part file has gone would commit a file without
    // its beginning; that save has failed. (Not opened for appending: the
    // kernel copies file to file only into a file that is not; the part
    // file is ours alone, so its end is where the chunk goes.)
    fd = open_fd(part, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  }
  if (!fd) return fail_and_remove(fd, part, errno);
  struct stat pst {};
  if (::fstat(fd.get(), &pst) != 0) return fail_and_remove(fd, part, errno);
  if (!S_ISREG(pst.st_mode)) return fail_and_remove(fd, part, EINVAL);
  if (h.append && ::lseek(fd.get(), 0, SEEK_END) < 0) return fail_and_remove(fd, part, errno);

  if (int e = write_bytes(fd.get(), chunk)) return fail_and_remove(fd, part, e);
  if (!h.last) {
    if (int e = fd.close_checked()) return fail_and_remove(fd, part, e);
    note.keep = true;
    return {};
  }

  // Commit. A save is done only once its bytes are on the disk.
  if (h.exclusive) {
    // A new file: whatever was seen before, a name taken meanwhile is never replaced.
    set_mtime_fd(fd.get(), h.mtime);
    if (int e = fsync_fd(fd.get())) return fail_and_remove(fd, part, e);
    if (int e = fd.close_checked()) return fail_and_remove(fd, part, e);
    if (int e = rename_noreplace(part, target)) {
      remove_quietly(part);
      return fail(e == EEXIST ? "Already exists" : io_error_text(e));
    }
    sync_folder(parent);
    return {};
  }
  struct stat tst {};
  const bool have_target = ::stat(target.c_str(), &tst) == 0;
  const bool regular = have_target && S_ISREG(tst.st_mode);
  // Something other than a file put in the target's place meanwhile.
  if (have_target && !regular) {
    fd.reset();
    remove_quietly(part);
    return fail(S_ISDIR(tst.st_mode) ? "A folder with this name exists" : "Not a regular file");
  }
  // A file with several names is written in place so that every name sees
  // the new bytes. So is one whose owner or group the part file cannot take
  // on: a new file would quietly belong to whoever saved it. The owner comes
  // first, as a change of owner clears the set-id bits.
  bool in_place = regular && tst.st_nlink > 1;
  if (regular && !in_place && (pst.st_uid != tst.st_uid || pst.st_gid != tst.st_gid)) {
    in_place = ::fchown(fd.get(), tst.st_uid, tst.st_gid) != 0;
  }
  if (regular) (void)::fchmod(fd.get(), tst.st_mode & 07777);
  if (in_place) {
    // The complete new bytes are on the disk, under a name of their own
    // that no clean-up of part files and no abort removes, before the first
    // byte of the target changes; they stay until the copy is flushed.
    if (int e = fsync_fd(fd.get())) return fail_and_remove(fd, part, e);
    if (int e = fd.close_checked()) return fail_and_remove(fd, part, e);
    const std::string keep = keep_file_path(target, h.tag);
    if (::rename(part.c_str(), keep.c_str()) != 0) return fail_and_remove(fd, part, errno);
    sync_folder(parent);
    CopyOutcome copied = copy_in_place(keep, target, h.mtime);
    if (copied.error != 0) {
      // Once the target was touched, the kept file is the only complete
      // copy of the new bytes on disk.
      if (!copied.touched_target) remove_quietly(keep);
      return fail(io_error_text(copied.error));
    }
    remove_quietly(keep);
    return {};
  }
  set_mtime_fd(fd.get(), h.mtime);
  if (int e = fsync_fd(fd.get())) return fail_and_remove(fd, part, e);
  if (int e = fd.close_checked()) return fail_and_remove(fd, part, e);
  // The old file stays open across the rename, so that freeing its blocks
  // happens after the save has answered, not inside the rename.
  UniqueFd old;
  if (regular && tst.st_size >= kLateCloseFrom) old = open_fd(target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (::rename(part.c_str(), target.c_str()) != 0) return fail_and_remove(fd, part, errno);
  sync_folder(parent);
  close_later(std::move(old));
  return {};
}

Status abort_write(DriveState& drives, const std::string& drive, const std::vector<std::string>& path,
                   const std::string& tag) {
  TV_TRY(std::string real, drives.resolve_drive_path(drive, path));
  if (!valid_abort_tag(tag)) return {};
  remove_quietly(part_file_path(resolve_link_chain(real), tag));
  save_journal().ended(tag);
  return {};
}

}  // namespace tv
