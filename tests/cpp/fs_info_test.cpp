/*
 * Checks the record that describes the machine to the page: its drives, home folder, user name and
 * portable flag. The tests steer it through environment variables, which belong to the whole
 * process, so each test sets or clears the ones its checks depend on.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "drives/fs_info.hpp"

namespace {

// With no candidate volumes the list holds just the root drive C, whatever is mounted on the
// machine running the test.
tv::DriveState no_volumes() {
  tv::DriveSources s;
  s.candidates = {};
  return tv::DriveState(s);
}

}  // namespace

TEST(FsInfo, RecordInOrder) {
  setenv("HOME", "/home/u", 1);
  unsetenv("USERNAME");
  setenv("USER", "u", 1);
  auto drives = no_volumes();
  tv::Json info = tv::fs_info(drives, false);
  // Comparing the dumped text rather than the values also pins the order of the keys.
  EXPECT_EQ(info.dump(),
            R"({"platform":"linux","drives":[{"id":"C","root":"/","label":"","kind":"root"}],)"
            R"("home":{"drive":"C","path":["home","u"]},"user":"u","sep":"/","version":"1.17.1","portable":false})");
}

TEST(FsInfo, UserNameSources) {
  auto drives = no_volumes();
  setenv("USERNAME", "", 1);
  setenv("USER", "u", 1);
  EXPECT_EQ(tv::fs_info(drives, false)["user"], "");  // USERNAME set, even empty, wins
  unsetenv("USERNAME");
  EXPECT_EQ(tv::fs_info(drives, true)["user"], "u");
  unsetenv("USER");
  EXPECT_EQ(tv::fs_info(drives, true)["user"], "");
  EXPECT_EQ(tv::fs_info(drives, true)["portable"], true);
}

TEST(FsInfo, HomeFallsBackToTheAccount) {
  auto drives = no_volumes();
  unsetenv("HOME");
  tv::Json info = tv::fs_info(drives, false);
  // the account's home folder, wherever it is, lies on drive C
  ASSERT_TRUE(info["home"].is_object());
  EXPECT_EQ(info["home"]["drive"], "C");
}
