// Moving entries to the freedesktop trash: the home trash, a mount's own
// trash, and the copy-and-delete path across mounts of one file system.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fsops/tree_remove.hpp"
#include "fsops/tree_trash.hpp"
#include "fstree_fixture.hpp"

namespace {

using namespace fstree_test;

// Exercises removal to the trash, with places() pointing the home trash into the temporary folder.
// A trashed entry lands under files/ and its record under info/, which expect_info() checks. Tests
// that need a mount skip themselves when mounting is not possible. Successful mounts are noted in
// mounted_, and TearDown() detaches them in reverse order before the base class deletes the tree,
// so that deletion does not run into a live mount.
class Trash : public TempTree {
 protected:
  tv::TrashPlaces places() const {
    tv::TrashPlaces p;
    p.xdg_data_home = at("xdg");
    p.home = at("home");
    return p;
  }
  void expect_info(const std::string& info, const std::string& original) {
    std::string text = read(info);
    // rfind with position 0 matches only at the start of the text.
    EXPECT_EQ(text.rfind("[Trash Info]\nPath=" + tv::trash_info_path(original) + "\nDeletionDate=", 0), 0u) << text;
    // The date varies from run to run, so only its width is checked, using a sample date of the
    // same length.
    EXPECT_EQ(text.size(), std::string("[Trash Info]\nPath=\nDeletionDate=2026-01-01T00:00:00\n").size() +
                               tv::trash_info_path(original).size());
  }
  bool mount_or_skip(const char* type, const std::string& source, const std::string& target, unsigned long flags) {
    fs::create_directories(target);
    // The type may be null for a bind mount, where the kernel ignores it.
    if (::mount(source.c_str(), target.c_str(), type, flags, nullptr) != 0) return false;
    mounted_.push_back(target);
    return true;
  }
  void TearDown() override {
    for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
    TempTree::TearDown();
  }
  std::vector<std::string> mounted_;
};

TEST_F(Trash, HomeTrashGetsTheEntryAndItsInfoFile) {
  write(at("my file.txt"), "data");
  ASSERT_TRUE(tv::remove_path(at("my file.txt"), "/", true, places()).ok());
  EXPECT_FALSE(fs::exists(at("my file.txt")));
  EXPECT_EQ(read(at("xdg/Trash/files/my file.txt")), "data");
  expect_info(at("xdg/Trash/info/my file.txt.trashinfo"), at("my file.txt"));

  // A second entry of the same name gets a name of its own.
  write(at("my file.txt"), "second");
  ASSERT_TRUE(tv::remove_path(at("my file.txt"), "/", true, places()).ok());
  EXPECT_EQ(read(at("xdg/Trash/files/my file.txt")), "data");
  // The number goes after the whole name, extension included, and the info file follows the new
  // name.
  EXPECT_EQ(read(at("xdg/Trash/files/my file.txt.2")), "second");
  EXPECT_TRUE(fs::exists(at("xdg/Trash/info/my file.txt.2.trashinfo")));
}

TEST_F(Trash, LinkIsTrashedAsALinkAndHomeFallsBackToLocalShare) {
  fs::create_directories(at("target"));
  fs::create_symlink(at("target"), at("ln"));
  tv::TrashPlaces p = places();
  // Without this value the trash is looked for below home, in .local/share.
  p.xdg_data_home.reset();
  ASSERT_TRUE(tv::remove_path(at("ln"), "/", true, p).ok());
  EXPECT_TRUE(fs::is_symlink(at("home/.local/share/Trash/files/ln")));
  EXPECT_TRUE(fs::is_directory(at("target")));
}

TEST_F(Trash, Failures) {
  auto missing = tv::fs_remove(st_.drives, "C", seg("nothing-here"), true, places());
  EXPECT_EQ(missing.message().rfind("Cannot move to the recycle bin: ", 0), 0u) << missing.message();
  EXPECT_NE(missing.message().find(". Use Shift+Delete to delete permanently."), std::string::npos);

  write(at("f"), "x");
  // With neither place set there is no home trash, and the file must then stay where it is, not be
  // deleted for good.
  tv::TrashPlaces none;
  auto no_home = tv::remove_path(at("f"), "/", true, none);
  EXPECT_EQ(no_home.message().rfind("Cannot move to the recycle bin: ", 0), 0u);
  EXPECT_TRUE(fs::exists(at("f")));
}

TEST_F(Trash, EntryOnAnotherMountGoesToThatMountsTopTrash) {
  if (!mount_or_skip("tmpfs", "tv-trash-test", at("mnt"), 0)) GTEST_SKIP() << "cannot mount a tmpfs here";
  write(at("mnt/doc.txt"), "on the other mount");
  ASSERT_TRUE(tv::remove_path(at("mnt/doc.txt"), "/", true, places()).ok());
  // A mount's own trash carries the user id in its name, so users sharing the mount do not mix
  // entries.
  std::string own = at("mnt/.Trash-" + std::to_string(::getuid()));
  EXPECT_EQ(read(own + "/files/doc.txt"), "on the other mount");
  expect_info(own + "/info/doc.txt.trashinfo", at("mnt/doc.txt"));
  EXPECT_FALSE(fs::exists(at("xdg/Trash/files/doc.txt")));

  // A shared sticky ".Trash" with this user's folder in it takes precedence.
  fs::create_directories(at("mnt/.Trash"));
  ::chmod(at("mnt/.Trash").c_str(), 01777);
  // The .Trash-uid folder from the first half still exists, so this shows which of the two wins.
  std::string shared = at("mnt/.Trash/" + std::to_string(::getuid()));
  fs::create_directories(shared);
  write(at("mnt/b.txt"), "b");
  ASSERT_TRUE(tv::remove_path(at("mnt/b.txt"), "/", true, places()).ok());
  EXPECT_EQ(read(shared + "/files/b.txt"), "b");
  EXPECT_TRUE(fs::exists(shared + "/info/b.txt.trashinfo"));
}

TEST_F(Trash, BindMountOfTheSameFileSystemIsCopiedThenDeleted) {
  fs::create_directories(at("real"));
  // Both sides report the same device, yet rename fails between two mounts, so a device comparison
  // alone cannot tell that a copy is needed.
  if (!mount_or_skip(nullptr, at("real"), at("bound"), MS_BIND)) GTEST_SKIP() << "cannot bind-mount here";
  fs::create_directories(at("bound/folder/sub"));
  write(at("bound/folder/sub/a"), "A");
  fs::create_symlink("sub/a", at("bound/folder/ln"));
  ASSERT_TRUE(tv::remove_path(at("bound/folder"), "/", true, places()).ok());
  // The bind mount shows the contents of "real", so the deletion must be visible there too.
  EXPECT_FALSE(fs::exists(at("real/folder")));
  EXPECT_EQ(read(at("xdg/Trash/files/folder/sub/a")), "A");
  // The link text is carried over as it stands; a followed link would have become a file.
  EXPECT_EQ(fs::read_symlink(at("xdg/Trash/files/folder/ln")).string(), "sub/a");
}

TEST(TrashInfoPath, EscapesLikeAUri) {
  // Slashes and the marks ~ _ - . stay. A space becomes %20, the percent sign %25, and ü is
  // escaped as its two UTF-8 bytes, C3 and BC.
  EXPECT_EQ(tv::trash_info_path("/a b/%/ü~x_y-z.t"), "/a%20b/%25/%C3%BC~x_y-z.t");
}

}  // namespace
