// Part files that killed saves left beside a file: which ones a later save
// of the same file removes, and which it must keep.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "fsio_support.hpp"
#include "fsops/io_parts.hpp"
#include "fsops/io_write.hpp"

using namespace tvtest;

namespace {

struct timespec ctime_of(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_ctim;
}

bool after(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// Touches the file until its change time is past `mark` (the file clock is
// coarse), so "newer than the process" holds however fast the machine is.
bool make_newer_than(const std::string& path, const struct timespec& mark) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!after(ctime_of(path), mark)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::chmod(path.c_str(), 0644);
    ::chmod(path.c_str(), 0600);
  }
  return true;
}

}  // namespace

TEST(LeftoverParts, OnlyOldPartFilesOfTheSameFileGo) {
  TempDir t;
  put(t / "f", "the file");
  struct Case {
    const char* name;
    bool old;      // last changed before the saving process started
    bool removed;  // what a save of f does with it
  } cases[] = {
      {"f.qm-part-killed1", true, true},  // a save killed between chunks
      {"f.qm-part-K2", true, true},       // any tag of letters and digits
      {"f.qm-part-busy", false, false},   // a save running now, in any process
      {"f.qm-keep-copy1", true, false},   // the only complete copy of an in-place save
      {"g.qm-part-other", true, false},   // another file's
      {"f.txt.qm-part-x", true, false},   // another file's whose name starts the same
      {"f.qm-part-a-b", true, false},     // not a tag a save makes
      {"f.qm-part-", true, false},        // no tag at all
  };
  for (const auto& c : cases)
    if (c.old) put(t / c.name, "old bytes");
  struct timespec started {};
  for (const auto& c : cases)
    if (c.old && after(ctime_of(t / c.name), started)) started = ctime_of(t / c.name);
  started.tv_nsec += 1;
  for (const auto& c : cases) {
    if (c.old) continue;
    put(t / c.name, "new bytes");
    ASSERT_TRUE(make_newer_than(t / c.name, started)) << c.name;
  }
  ::symlink((t / "f").c_str(), (t / "f.qm-part-link").c_str());

  tv::LeftoverParts leftovers(started);
  EXPECT_EQ(leftovers.remove_for(t / "f"), 2);
  for (const auto& c : cases) EXPECT_EQ(!exists_no_follow(t / c.name), c.removed) << c.name;
  EXPECT_TRUE(exists_no_follow(t / "f.qm-part-link")) << "a link is not a part file";
  EXPECT_EQ(get(t / "f"), "the file");
  EXPECT_EQ(leftovers.remove_for(t / "f"), 0);

  // The folder was listed once: a later save of another file in it still
  // finds that file's old part, and a part made since is newer anyway.
  put(t / "g.qm-part-since", "a save running now");
  EXPECT_EQ(leftovers.remove_for(t / "g"), 1);
  EXPECT_FALSE(exists_no_follow(t / "g.qm-part-other"));
  EXPECT_TRUE(exists_no_follow(t / "g.qm-part-since"));
}

TEST(LeftoverParts, KeepFileSitsBesideThePartFile) {
  EXPECT_EQ(tv::keep_file_path("/home/u/notes.txt", "k3x9"), "/home/u/notes.txt.qm-keep-k3x9");
}

TEST(LeftoverParts, AbortNeverTakesTheCompleteCopyOfAnInPlaceSave) {
  TempDir t;
  tv::DriveState drives{root_only()};
  put(t / "f.qm-keep-t1", "complete new text");
  put(t / "f.qm-part-t1", "half");
  EXPECT_TRUE(tv::abort_write(drives, "C", segs(t / "f"), "t1").ok());
  EXPECT_FALSE(exists_no_follow(t / "f.qm-part-t1"));
  EXPECT_EQ(get(t / "f.qm-keep-t1"), "complete new text");
}

TEST(LeftoverParts, InPlaceSaveLeavesNothingBehindOnceTheCopyIsFlushed) {
  TempDir t;
  tv::DriveState drives{root_only()};
  put(t / "f", "old text of two names");
  ASSERT_EQ(::link((t / "f").c_str(), (t / "g").c_str()), 0);
  const std::string data = "new";
  auto r = tv::write_chunk(drives, tv::WriteHdr{"C", segs(t / "f"), "t1", false, true, 0},
                           tv::Bytes(data.begin(), data.end()));
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(get(t / "g"), "new");
  EXPECT_EQ(names_in(t.path()), (std::vector<std::string>{"f", "g"}));
}
