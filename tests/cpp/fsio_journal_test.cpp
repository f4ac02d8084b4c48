// What a save leaves when it is killed, and what it never does: the note
// that lets the next start remove a killed save's part file whatever its
// target, a part file no more readable than the file it replaces from its
// first byte, and a pipe or device that is never replaced by a file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "fsio_support.hpp"
#include "fsops/io_parts.hpp"
#include "fsops/io_save_journal.hpp"
#include "fsops/io_write.hpp"

using namespace tvtest;

namespace {

tv::Bytes bytes(const std::string& s) { return tv::Bytes(s.begin(), s.end()); }

std::string chunk(tv::DriveState& drives, const std::string& abs, const std::string& tag, bool append, bool last,
                  const std::string& data) {
  auto r = tv::write_chunk(drives, tv::WriteHdr{"C", segs(abs), tag, append, last, 0}, bytes(data));
  return r.ok() ? "ok" : r.message();
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

struct timespec now_plus_a_moment() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  ts.tv_sec += 1;
  return ts;
}

// The data folder of these tests, so no note lands in the real one.
struct DataFolder {
  TempDir dir;
  DataFolder() { ::setenv("TORVANE_DATA_DIR", (dir / "data").c_str(), 1); }
  ~DataFolder() { ::unsetenv("TORVANE_DATA_DIR"); }
  std::string note(const std::string& tag) const { return dir / ("data/unfinished-saves/" + tag); }
};

}  // namespace

TEST(SaveJournal, AKilledSaveOfAnyTargetIsCleanedUpAtTheNextStart) {
  DataFolder data;
  TempDir t;
  tv::DriveState drives{root_only()};
  const std::string target = t / "saved as.txt";  // a new name nothing else will ever open

  // A save that ends keeps no note.
  ASSERT_EQ(chunk(drives, t / "done.txt", "t1", false, false, "first"), "ok");
  EXPECT_EQ(get(data.note("t1")), t / "done.txt") << "the note names the target from the first chunk";
  EXPECT_EQ(mode_of(data.note("t1")), 0600);
  EXPECT_EQ(mode_of(data.dir / "data/unfinished-saves"), 0700);
  ASSERT_EQ(chunk(drives, t / "done.txt", "t1", true, true, " last"), "ok");
  EXPECT_FALSE(exists_no_follow(data.note("t1")));
  // A failed save keeps none either.
  ASSERT_EQ(chunk(drives, t / "gone.txt", "t2", false, false, "first"), "ok");
  ::unlink((t / "gone.txt.qm-part-t2").c_str());
  EXPECT_NE(chunk(drives, t / "gone.txt", "t2", true, true, "rest"), "ok");
  EXPECT_FALSE(exists_no_follow(data.note("t2")));
  // Nor an aborted one.
  ASSERT_EQ(chunk(drives, t / "aborted.txt", "t3", false, false, "part"), "ok");
  ASSERT_TRUE(tv::abort_write(drives, "C", segs(t / "aborted.txt"), "t3").ok());
  EXPECT_FALSE(exists_no_follow(data.note("t3")));

  // Killed between chunks: the part file and the note stay.
  ASSERT_EQ(chunk(drives, target, "killed4", false, false, std::string(1 << 20, 'x')), "ok");
  ASSERT_TRUE(exists_no_follow(target + ".qm-part-killed4"));
  ASSERT_TRUE(exists_no_follow(data.note("killed4")));
  put(target + ".qm-keep-inplace5", "the complete copy of an in-place save");

  // The next start: the stale part file goes, the note with it; the
  // complete copy of an in-place save stays, and so does the target's absence.
  const struct timespec started = now_plus_a_moment();
  tv::LeftoverParts parts(started);
  EXPECT_EQ(tv::save_journal().clean_earlier(parts, started), 1);
  EXPECT_FALSE(exists_no_follow(target + ".qm-part-killed4"));
  EXPECT_FALSE(exists_no_follow(data.note("killed4")));
  EXPECT_EQ(get(target + ".qm-keep-inplace5"), "the complete copy of an in-place save");
  EXPECT_FALSE(exists_no_follow(target));
}

TEST(SaveJournal, ASaveRunningNowKeepsItsPartFileAndNote) {
  DataFolder data;
  TempDir t;
  tv::DriveState drives{root_only()};
  struct timespec before {};
  ::clock_gettime(CLOCK_REALTIME, &before);
  before.tv_sec -= 1;
  ASSERT_EQ(chunk(drives, t / "busy.txt", "busy1", false, false, "so far"), "ok");
  tv::LeftoverParts parts(before);
  EXPECT_EQ(tv::save_journal().clean_earlier(parts, before), 0);
  EXPECT_TRUE(exists_no_follow(t / "busy.txt.qm-part-busy1"));
  EXPECT_TRUE(exists_no_follow(data.note("busy1")));
  ASSERT_EQ(chunk(drives, t / "busy.txt", "busy1", true, true, " and the rest"), "ok");
  EXPECT_EQ(get(t / "busy.txt"), "so far and the rest");
}

TEST(ChunkedWrite, APartFileIsNoMoreReadableThanItsTargetFromItsFirstByte) {
  DataFolder data;
  TempDir t;
  tv::DriveState drives{root_only()};
  const mode_t mask = ::umask(022);
  struct Case {
    mode_t target;  // 0 for no target yet
    mode_t part;    // the part file's bits after the first chunk
  } cases[] = {
      {0600, 0600}, {0640, 0640}, {0400, 0600},  // the owner writes it until it is committed
      {0444, 0644}, {0, 0644},                   // a new file: as any new file under the umask
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string file = t / ("f" + std::to_string(n));
    const std::string tag = "m" + std::to_string(n++);
    if (c.target) {
      put(file, "password=hunter2\n");
      ::chmod(file.c_str(), c.target);
    }
    ASSERT_EQ(chunk(drives, file, tag, false, false, "new secret\n"), "ok");
    EXPECT_EQ(mode_of(file + ".qm-part-" + tag), c.part) << std::oct << c.target;
    ASSERT_EQ(chunk(drives, file, tag, true, true, ""), "ok");
    EXPECT_EQ(mode_of(file), c.target ? c.target : 0644) << std::oct << c.target;
  }
  ::umask(mask);
}

TEST(ChunkedWrite, APipeOrDeviceIsNeverReplacedByAFile) {
  DataFolder data;
  TempDir t;
  tv::DriveState drives{root_only()};
  ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(chunk(drives, t / "pipe", "p1", false, true, "text"), "Not a regular file");
  struct stat st {};
  ASSERT_EQ(::lstat((t / "pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(exists_no_follow(t / "pipe.qm-part-p1"));
  // Through a link, and a pipe put in the file's place between chunks.
  ::symlink((t / "pipe").c_str(), (t / "link").c_str());
  EXPECT_EQ(chunk(drives, t / "link", "p2", false, true, "text"), "Not a regular file");
  put(t / "f", "old");
  ASSERT_EQ(chunk(drives, t / "f", "p3", false, false, "new"), "ok");
  ::unlink((t / "f").c_str());
  ASSERT_EQ(::mkfifo((t / "f").c_str(), 0600), 0);
  EXPECT_EQ(chunk(drives, t / "f", "p3", true, true, " text"), "Not a regular file");
  ASSERT_EQ(::lstat((t / "f").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(exists_no_follow(t / "f.qm-part-p3"));
  EXPECT_EQ(chunk(drives, "/dev/null", "p4", false, true, "text"), "Not a regular file");
}
