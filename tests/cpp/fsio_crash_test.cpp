// A save killed at any moment leaves the old file or the complete new one,
// never a mix; the only leftovers are part files.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "fsio_support.hpp"

using namespace tvtest;

extern char** environ;

namespace {

// The writer tool as a child with its standard input and output on pipes.
class Child {
 public:
  // If a pipe cannot be made, the constructor returns early with pid_ still -1, and started() is
  // how a test learns of it.
  explicit Child(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // The child must not keep the parent's ends. Holding the write end of its own input, it could
    // never see that input end.
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string exe = std::string(TV_TEST_TOOLS_DIR) + "/fsio_chunk_writer";
    std::vector<char*> argv;
    argv.push_back(exe.data());
    // argv needs writable pointers, so the arguments are copied into strings that stay alive until
    // the spawn has returned.
    std::vector<std::string> copy = args;
    for (auto& s : copy) argv.push_back(s.data());
    argv.push_back(nullptr);
    // posix_spawn returns an error number instead of setting errno, so anything but 0 is a
    // failure.
    if (posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    // Nothing is written to this end. It stays open so that the child does not meet the end of its
    // input while the test is running.
    to_ = in[1];
    from_ = ::fdopen(out[0], "r");
  }
  // The kill comes before the closing: a child that saw its input end first could go on and finish
  // the save.
  ~Child() {
    kill_now();
    if (from_) std::fclose(from_);
    if (to_ >= 0) ::close(to_);
  }
  bool started() const { return pid_ > 0 && from_; }
  // The next line the child printed ("" at its end).
  std::string line() {
    // fgets blocks until the child prints a line or its output closes, which is how the tests wait
    // for a known point in a save.
    char buf[256];
    if (!from_ || !std::fgets(buf, sizeof buf, from_)) return "";
    std::string s(buf);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  // Waiting for the process means it can no longer write when the files are looked at. Resetting
  // pid_ makes a second call, such as the destructor's, do nothing, so a number since given to
  // another process is not hit.
  void kill_now() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  FILE* from_ = nullptr;
};

// True when the file is `size` bytes, all of one of the letters in `fills`.
bool uniform(const std::string& path, std::size_t size, const std::string& fills, char* seen) {
  // The size test catches a cut-off file, the first letter tells which save it came from, and the
  // last search finds any byte of another save.
  std::string data = get(path);
  if (data.size() != size || data.empty()) return false;
  if (fills.find(data[0]) == std::string::npos) return false;
  *seen = data[0];
  return data.find_first_not_of(data[0]) == std::string::npos;
}

void expect_only_part_files_besides(const std::string& folder, const std::string& name) {
  for (const auto& n : names_in(folder)) {
    if (n == name) continue;
    // rfind from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(n.rfind(name + ".qm-part-", 0), 0u) << "unexpected leftover " << n;
  }
}

}  // namespace

TEST(CrashSafety, KilledBetweenChunksLeavesTheOldFile) {
  TempDir t;
  const std::size_t chunk = 4 << 20;
  put(t / "doc", std::string(4 * chunk, 'O'));
  Child child({"pause", t / "doc", "between1", "4", std::to_string(chunk), "N"});
  ASSERT_TRUE(child.started());
  ASSERT_EQ(child.line(), "chunk 1");
  child.kill_now();
  char seen = 0;
  EXPECT_TRUE(uniform(t / "doc", 4 * chunk, "O", &seen));
  expect_only_part_files_besides(t.path(), "doc");
  // The kill came after the first chunk was reported, so the part file holds exactly that one and
  // none of the other three.
  EXPECT_EQ(get(t / "doc.qm-part-between1").size(), chunk);
}

TEST(CrashSafety, TheNextSaveOfTheFileRemovesWhatAKilledSaveLeft) {
  TempDir t;
  const std::size_t chunk = 1 << 20;
  put(t / "doc", "old");
  put(t / "other", "old");
  {
    // Both children are killed by their destructors at the end of this block, so two part files of
    // different documents are there before the next save starts.
    Child killed({"pause", t / "doc", "dead1", "3", std::to_string(chunk), "N"});
    ASSERT_TRUE(killed.started());
    ASSERT_EQ(killed.line(), "chunk 1");
    Child other({"pause", t / "other", "dead2", "3", std::to_string(chunk), "N"});
    ASSERT_TRUE(other.started());
    ASSERT_EQ(other.line(), "chunk 1");
  }
  ASSERT_TRUE(exists_no_follow(t / "doc.qm-part-dead1"));
  // A later run saves doc once, in one chunk.
  Child later({"pause", t / "doc", "next1", "1", "10", "L"});
  ASSERT_TRUE(later.started());
  // Waiting for this line makes sure the save is complete before the folder is listed.
  ASSERT_EQ(later.line(), "done");
  EXPECT_EQ(get(t / "doc"), std::string(10, 'L'));
  EXPECT_EQ(names_in(t.path()), (std::vector<std::string>{"doc", "other", "other.qm-part-dead2"}))
      << "only the saved file's leftovers go";
}

TEST(CrashSafety, KilledInTheMiddleOfAChunkLeavesTheOldFile) {
  TempDir t;
  // A single chunk of 96 MiB takes long enough to write that a kill right after "writing" is
  // likely to fall inside it.
  const std::size_t big = 96u << 20;
  put(t / "doc", std::string(1000, 'O'));
  Child child({"big", t / "doc", "mid1", std::to_string(big), "N"});
  ASSERT_TRUE(child.started());
  ASSERT_EQ(child.line(), "writing");
  child.kill_now();
  char seen = 0;
  EXPECT_TRUE(uniform(t / "doc", 1000, "O", &seen));
  expect_only_part_files_besides(t.path(), "doc");
  // How far the write got depends on timing, so the size is printed and not checked.
  std::printf("part file at the kill: %zu of %zu bytes\n", get(t / "doc.qm-part-mid1").size(), big);
}

TEST(CrashSafety, KilledAnywhereInRepeatedSavesNeverMixes) {
  TempDir t;
  const std::size_t chunk = 1 << 20;
  const std::size_t size = 3 * chunk;
  std::set<char> outcomes;
  // Each round waits for 1 + round % 3 saves and then sleeps round * 1700 microseconds. Round 5
  // lets three saves through and kills 8.5 ms later.
  for (int round = 0; round < 8; ++round) {
    put(t / "doc", std::string(size, 'O'));
    Child child({"loop", t / "doc", "3", std::to_string(chunk)});
    ASSERT_TRUE(child.started());
    // Let a few saves through, then kill at a point that moves each round.
    for (int k = 0; k <= round % 3; ++k) ASSERT_EQ(child.line().rfind("saved ", 0), 0u);
    ::usleep(static_cast<useconds_t>(round * 1700));
    child.kill_now();
    char seen = 0;
    // At least one save was reported before the kill, so the starting letter O is no longer a
    // valid result; only A or B is.
    EXPECT_TRUE(uniform(t / "doc", size, "AB", &seen)) << "round " << round;
    outcomes.insert(seen);
    expect_only_part_files_besides(t.path(), "doc");
    // Part files of this round are removed so that the next one starts with doc alone.
    for (const auto& n : names_in(t.path()))
      if (n != "doc") ::unlink((t / n).c_str());
  }
  // Which letters turn up is a matter of timing, so their number is shown but not required.
  std::printf("outcomes seen: %zu\n", outcomes.size());
}
