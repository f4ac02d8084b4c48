// A save keeps the file's owner and group: root saving another user's file,
// and a group member saving a group-writable file. Needs root to make the
// users (numeric ids, no account needed); skipped with the reason elsewhere.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "fsio_support.hpp"
#include "fsops/io_write.hpp"

using namespace tvtest;

namespace {

constexpr uid_t kAlice = 47001;  // owns the files
constexpr uid_t kBob = 47002;    // saves them; a member of the shared group
constexpr gid_t kShared = 47100;

std::string save(const std::string& abs, const std::string& data) {
  tv::DriveState drives{root_only()};
  auto r = tv::write_chunk(drives, tv::WriteHdr{"C", segs(abs), "own1", false, true, 0},
                           tv::Bytes(data.begin(), data.end()));
  return r.ok() ? "ok" : r.message();
}

// Runs the save in a child process that is Bob: his own uid and group, the
// shared group as a supplementary one. Answers the child's verdict.
std::string save_as_bob(const std::string& abs, const std::string& data) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return "no pipe";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipefd[0]);
    gid_t groups[] = {kShared};
    std::string verdict = "could not become bob";
    if (::setgroups(1, groups) == 0 && ::setgid(kBob) == 0 && ::setuid(kBob) == 0) verdict = save(abs, data);
    (void)!::write(pipefd[1], verdict.data(), verdict.size());
    ::_exit(0);
  }
  ::close(pipefd[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

struct stat stat_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

}  // namespace

TEST(SaveOwnership, OwnerAndGroupAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the test users (this run is not root)";
  TempDir t;
  ASSERT_EQ(::chmod(t.path().c_str(), 0777), 0);

  // Root saves Alice's file: still Alice's, replaced in one step.
  const std::string alices = t / "alice.txt";
  put(alices, "old");
  ASSERT_EQ(::chown(alices.c_str(), kAlice, kAlice), 0);
  ASSERT_EQ(::chmod(alices.c_str(), 0640), 0);
  EXPECT_EQ(save(alices, "new by root"), "ok");
  struct stat st = stat_of(alices);
  EXPECT_EQ(get(alices), "new by root");
  EXPECT_EQ(st.st_uid, kAlice);
  EXPECT_EQ(st.st_gid, kAlice);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // Bob saves a file Alice shares with the group: he may not give a new file
  // to Alice, so the file is written in place and keeps owner, group and mode.
  const std::string shared = t / "shared.txt";
  put(shared, "old shared text, longer than the new one");
  ASSERT_EQ(::chown(shared.c_str(), kAlice, kShared), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0664), 0);
  const ino_t before = stat_of(shared).st_ino;
  EXPECT_EQ(save_as_bob(shared, "bob's text"), "ok");
  st = stat_of(shared);
  EXPECT_EQ(get(shared), "bob's text");
  EXPECT_EQ(st.st_uid, kAlice);
  EXPECT_EQ(st.st_gid, kShared);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(st.st_ino, before);
  EXPECT_EQ(names_in(t.path()).size(), 2u) << "no part file left behind";

  // Bob's own file is still replaced in one step.
  const std::string bobs = t / "bob.txt";
  put(bobs, "old");
  ASSERT_EQ(::chown(bobs.c_str(), kBob, kBob), 0);
  const ino_t bob_before = stat_of(bobs).st_ino;
  EXPECT_EQ(save_as_bob(bobs, "mine"), "ok");
  EXPECT_EQ(get(bobs), "mine");
  EXPECT_EQ(stat_of(bobs).st_uid, kBob);
  EXPECT_NE(stat_of(bobs).st_ino, bob_before);
}
