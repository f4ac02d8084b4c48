// Folders, renaming and permanent removal.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "fsops/tree_mkdir.hpp"
#include "fsops/tree_remove.hpp"
#include "fstree_fixture.hpp"

namespace {

using namespace fstree_test;

using FsTree = TempTree;

TEST_F(FsTree, MkdirCreatesMissingLevelsAndAcceptsExistingFolders) {
  ASSERT_TRUE(tv::fs_mkdir(st_.drives, "c", seg("a/b/c")).ok());
  EXPECT_TRUE(fs::is_directory(at("a/b/c")));
  EXPECT_TRUE(tv::fs_mkdir(st_.drives, "C", seg("a/b")).ok());
  EXPECT_TRUE(tv::fs_mkdir(st_.drives, "C", {}).ok());  // the drive root exists
  write(at("file"), "x");
  EXPECT_EQ(tv::fs_mkdir(st_.drives, "C", seg("file")).message(), "Already exists");
  EXPECT_EQ(tv::fs_mkdir(st_.drives, "C", seg("file/sub")).message(), "Not a directory");
  EXPECT_EQ(tv::fs_mkdir(st_.drives, "1", seg("x")).message(), "Bad drive");
}

TEST_F(FsTree, RenameMovesAndCreatesTheTargetParent) {
  write(at("a.txt"), "A");
  auto moved = tv::fs_rename(st_.drives, "C", seg("a.txt"), "C", seg("new/deeper/b.txt"));
  ASSERT_TRUE(moved.ok()) << moved.message();
  EXPECT_TRUE(*moved);
  EXPECT_EQ(read(at("new/deeper/b.txt")), "A");
  EXPECT_FALSE(fs::exists(at("a.txt")));

  EXPECT_EQ(tv::fs_rename(st_.drives, "C", seg("gone"), "C", {}).message(), "Invalid path");
  EXPECT_EQ(tv::fs_rename(st_.drives, "C", {}, "C", seg("x")).message(), "Invalid path");
  EXPECT_EQ(tv::fs_rename(st_.drives, "C", seg("gone"), "C", seg("x")).message(), "Not found");

  // A file at the new name is never replaced: the answer is false and both stay.
  write(at("one.txt"), "1");
  write(at("two.txt"), "2");
  auto taken = tv::fs_rename(st_.drives, "C", seg("one.txt"), "C", seg("two.txt"));
  ASSERT_TRUE(taken.ok()) << taken.message();
  EXPECT_FALSE(*taken);
  EXPECT_EQ(read(at("one.txt")), "1");
  EXPECT_EQ(read(at("two.txt")), "2");

  fs::create_directories(at("full/inner"));
  fs::create_directories(at("other"));
  // Nor a folder, empty or not.
  for (const char* target : {"full", "empty"}) {
    fs::create_directories(at("empty"));
    auto onto = tv::fs_rename(st_.drives, "C", seg("other"), "C", seg(target));
    ASSERT_TRUE(onto.ok()) << onto.message();
    EXPECT_FALSE(*onto) << target;
    EXPECT_TRUE(fs::is_directory(at("other")));
  }
  EXPECT_TRUE(fs::is_directory(at("full/inner")));
}

TEST_F(FsTree, RemoveRefusesDriveRoots) {
  for (const auto& path : std::vector<std::vector<std::string>>{{}, {"."}, {".", "."}}) {
    EXPECT_EQ(tv::fs_remove(st_.drives, "C", path, false).message(), "Refusing to delete a drive root");
    EXPECT_EQ(tv::fs_remove(st_.drives, "C", path, true).message(), "Refusing to delete a drive root");
  }
  // Any drive's root: the mounted folder itself.
  EXPECT_EQ(tv::remove_path(dir_ + "/", dir_, false).message(), "Refusing to delete a drive root");
  EXPECT_TRUE(fs::exists(dir_));
}

TEST_F(FsTree, RemovePermanently) {
  // A read-only file goes at the first attempt; a tree with read-only files
  // inside goes whole; a link to a folder goes without its target.
  write(at("ro.txt"), "r");
  ::chmod(at("ro.txt").c_str(), 0444);
  ASSERT_TRUE(tv::fs_remove(st_.drives, "C", seg("ro.txt"), false).ok());
  EXPECT_FALSE(fs::exists(at("ro.txt")));

  fs::create_directories(at("tree/a/b"));
  write(at("tree/a/b/f"), "f");
  ::chmod(at("tree/a/b/f").c_str(), 0400);
  fs::create_directories(at("keep"));
  write(at("keep/precious"), "p");
  fs::create_symlink(at("keep"), at("tree/a/link-to-keep"));
  ASSERT_TRUE(tv::fs_remove(st_.drives, "C", seg("tree"), false).ok());
  EXPECT_FALSE(fs::exists(at("tree")));
  EXPECT_EQ(read(at("keep/precious")), "p");

  fs::create_symlink(at("keep"), at("dirlink"));
  ASSERT_TRUE(tv::fs_remove(st_.drives, "C", seg("dirlink"), false).ok());
  EXPECT_FALSE(fs::is_symlink(at("dirlink")));
  EXPECT_EQ(read(at("keep/precious")), "p");

  EXPECT_EQ(tv::fs_remove(st_.drives, "C", seg("missing"), false).message(), "Not found");
}

// Runs `body` where permissions bind: directly for an ordinary user; for
// root in a child process that hands `tree` to "nobody" and becomes it.
// Answers what `body` answered (or 100 when the switch failed).
int as_ordinary_user(const std::string& top, const std::string& tree, const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  const uid_t nobody = 65534;
  ::chmod(top.c_str(), 0711);
  if (::lchown(tree.c_str(), nobody, nobody) != 0) return 100;
  for (const auto& e : fs::recursive_directory_iterator(tree))
    if (::lchown(e.path().c_str(), nobody, nobody) != 0) return 100;
  pid_t child = ::fork();
  if (child < 0) return 100;
  if (child == 0) {
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 100;
  return WEXITSTATUS(status);
}

TEST_F(FsTree, RemoveInsideAFolderThatMayBeWrittenButNotListed) {
  fs::create_directories(at("box/sub/inner"));
  write(at("box/file"), "f");
  write(at("box/sub/inner/g"), "g");
  ::chmod(at("box").c_str(), 0300);
  int failed = as_ordinary_user(dir_, at("box"), [this] {
    if (!tv::remove_path(at("box/file"), "/", false).ok()) return 1;
    if (!tv::remove_path(at("box/sub"), "/", false).ok()) return 2;
    return 0;
  });
  ::chmod(at("box").c_str(), 0700);
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(fs::exists(at("box/file")));
  EXPECT_FALSE(fs::exists(at("box/sub")));
}

}  // namespace
