// git information over real repositories made with the git command: the
// branch in every HEAD state, the committed text with LF line ends, the
// size limit, odd names and links, and a git that hangs or is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "fsio_support.hpp"
#include "findfiles/decode_text.hpp"
#include "git/git_info.hpp"

using namespace tvtest;

namespace {

// Runs a shell command in a folder; the output with the last line end cut.
std::string sh(const std::string& dir, const std::string& command) {
  // The folder goes between single quotes, so it must not hold one itself. With `&&` a failed cd
  // also stops the command from running in the wrong folder.
  std::string full = "cd '" + dir + "' && " + command;
  std::string out;
  if (FILE* p = ::popen(full.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    // pclose gives the shell's exit status, so a git command that fails in the setup fails the
    // test and shows the command.
    EXPECT_EQ(::pclose(p), 0) << command;
  }
  // One line end goes, so that the output of `git rev-parse --short HEAD` can be compared as a
  // bare hash.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// No child of this process is left, running or unreaped.
bool no_children() {
  int status;
  // waitpid answers 0 while a child still runs and a pid when it has just reaped one; -1 with
  // ECHILD means there is none. A child that was left unreaped therefore makes this false once and
  // is gone afterwards.
  return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// Gives each test its own temporary folder and a git that reads no settings of the user or the
// machine, so that names, line ends and commits come out the same everywhere.
class GitInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = tmp_ / "home";
    std::filesystem::create_directories(home_);
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    // git refuses to commit without a name and an address. The cases expect the branch `main`, and
    // with autocrlf off the CR bytes of a test file are committed as they are.
    put(home_ + "/.gitconfig",
        "[user]\n\tname = Test\n\temail = test@example.com\n[init]\n\tdefaultBranch = main\n"
        "[core]\n\tautocrlf = false\n");
    // Kept because some tests put a fake git, or none, in PATH; TearDown puts it back even when an
    // ASSERT ended the test early.
    path_ = ::getenv("PATH") ? ::getenv("PATH") : "/usr/bin:/bin";
  }
  void TearDown() override {
    ::setenv("PATH", path_.c_str(), 1);
    ::unsetenv("GIT_DIR");
  }

  // A fresh repository with one commit of `name` holding `text`.
  std::string repo(const std::string& folder, const std::string& name = "", const std::string& text = "") {
    std::string dir = tmp_ / folder;
    std::filesystem::create_directories(dir);
    sh(dir, "git init -q");
    // Without a name nothing is committed and HEAD has no commit yet; callers that need folders or
    // odd bytes make their own commit.
    if (!name.empty()) {
      put(dir + "/" + name, text);
      // The `--` keeps a file named `-n` from being read as an option, and the quotes hold a name
      // with a blank together.
      sh(dir, "git add -- '" + name + "' && git commit -qm one");
    }
    return dir;
  }

  TempDir tmp_;
  std::string home_;
  std::string path_;
  tv::DriveState drives_{root_only()};
};

// Two levels of absence: without a branch the whole answer must be null and head is not looked at;
// with a branch, an empty head means that there is no committed text to give.
struct Expect {
  std::optional<std::string> branch;  // none: the answer is null
  std::optional<std::string> head;
};

}  // namespace

// Each case builds its repository only when its turn comes. All share one temporary folder, so
// every case needs folder names of its own.
TEST_F(GitInfo, RepositoriesInEveryState) {
  // 8 * 1024 * 1024 bytes. The limit includes this size: here the text comes back, while the 9 MiB
  // case gets its branch but no text.
  std::string big_exact(8388608, 'x');
  struct Case {
    const char* what;
    // Builds the case; answers the file and what git_info must say.
    std::function<std::pair<std::string, Expect>()> make;
  } cases[] = {
      {"no .git above",
       [&] {
         // git looks for .git in every folder above, so this case needs the temporary folder
         // itself to lie outside any repository.
         std::filesystem::create_directories(tmp_ / "plain");
         put(tmp_ / "plain/a.txt", "x");
         return std::pair{tmp_ / "plain/a.txt", Expect{}};
       }},
      {"no commit yet",
       [&] {
         // The repository exists, but HEAD names a branch without a commit; the answer is null, as
         // if there were no repository.
         std::string d = repo("empty");
         put(d + "/a.txt", "x");
         return std::pair{d + "/a.txt", Expect{}};
       }},
      {"committed",
       [&] {
         std::string d = repo("committed", "a.txt", "one\ntwo\n");
         return std::pair{d + "/a.txt", Expect{"main", "one\ntwo\n"}};
       }},
      {"edited since the commit",
       [&] {
         std::string d = repo("edited", "a.txt", "one\ntwo\n");
         // Changed on disk but not committed, so an answer read from the working file would
         // differ.
         put(d + "/a.txt", "one\nchanged\n");
         return std::pair{d + "/a.txt", Expect{"main", "one\ntwo\n"}};
       }},
      {"untracked",
       [&] {
         std::string d = repo("untracked", "a.txt", "x");
         // HEAD has no such path: only head is missing, and the branch is still answered.
         put(d + "/new.txt", "y");
         return std::pair{d + "/new.txt", Expect{"main", std::nullopt}};
       }},
      {"in a subfolder",
       [&] {
         std::string d = repo("sub");
         std::filesystem::create_directories(d + "/x/y");
         put(d + "/x/y/a.txt", "deep\n");
         sh(d, "git add x && git commit -qm one");
         return std::pair{d + "/x/y/a.txt", Expect{"main", "deep\n"}};
       }},
      {"detached HEAD",
       [&] {
         std::string d = repo("detached", "a.txt", "x");
         sh(d, "git checkout -q --detach");
         // For a detached HEAD `--abbrev-ref` prints only the word HEAD; the short hash is
         // expected in its place.
         return std::pair{d + "/a.txt", Expect{sh(d, "git rev-parse --short HEAD"), "x"}};
       }},
      {"branch feature/x",
       [&] {
         std::string d = repo("feature", "a.txt", "x");
         sh(d, "git checkout -q -b feature/x");
         return std::pair{d + "/a.txt", Expect{"feature/x", "x"}};
       }},
      {"linked worktree (.git is a file)",
       [&] {
         std::string d = repo("wtmain", "a.txt", "x");
         // The path is relative to the main worktree, so the new one lands beside it in the
         // temporary folder. Its branch differs from the main one, which shows whose HEAD was
         // read.
         sh(d, "git worktree add -q -b side ../wtside");
         put(tmp_ / "wtside/a.txt", "edited");
         return std::pair{tmp_ / "wtside/a.txt", Expect{"side", "x"}};
       }},
      {"CR LF line ends",
       [&] {
         // Each CR LF pair becomes one LF: the 9 committed bytes come back as 6.
         std::string d = repo("crlf", "a.txt", "a\r\nb\r\n\r\nc");
         return std::pair{d + "/a.txt", Expect{"main", "a\nb\n\nc"}};
       }},
      {"CR-only line ends",
       [&] {
         // A lone CR is a line end too: `\r\r` gives two LF, while the closing `\r\n` gives one.
         std::string d = repo("cr", "a.txt", "a\rb\r\rc\r\n");
         return std::pair{d + "/a.txt", Expect{"main", "a\nb\n\nc\n"}};
       }},
      {"exactly 8 MiB",
       [&] {
         std::string d = repo("exact", "big.txt", big_exact);
         return std::pair{d + "/big.txt", Expect{"main", big_exact}};
       }},
      {"9 MiB",
       [&] {
         std::string d = repo("nine", "big.txt", std::string(9 * 1024 * 1024, 'y'));
         return std::pair{d + "/big.txt", Expect{"main", std::nullopt}};
       }},
      {"a name with a blank and a colon",
       [&] {
         // git splits `HEAD:a b:c.txt` at the first colon, so the second one stays part of the
         // name.
         std::string d = repo("odd", "a b:c.txt", "odd\n");
         return std::pair{d + "/a b:c.txt", Expect{"main", "odd\n"}};
       }},
      {"a name that looks like an option",
       [&] {
         std::string d = repo("dash", "-n", "dash\n");
         return std::pair{d + "/-n", Expect{"main", "dash\n"}};
       }},
      {"through a symlinked folder",
       [&] {
         std::string d = repo("linked", "a.txt", "linked\n");
         std::filesystem::create_directory_symlink(d, tmp_ / "link");
         return std::pair{tmp_ / "link/a.txt", Expect{"main", "linked\n"}};
       }},
      {"through a symlinked folder inside the repository",
       [&] {
         std::string d = repo("inner");
         std::filesystem::create_directories(d + "/real");
         put(d + "/real/a.txt", "inner\n");
         sh(d, "git add real && git commit -qm one");
         // The link itself is not committed: HEAD knows real/a.txt but no alias/a.txt. The right
         // text comes only if the link is resolved before the path inside the repository is worked
         // out.
         std::filesystem::create_directory_symlink(d + "/real", d + "/alias");
         return std::pair{d + "/alias/a.txt", Expect{"main", "inner\n"}};
       }},
      {"GIT_DIR names another repository",
       [&] {
         std::string other = repo("other", "a.txt", "other's text\n");
         std::string d = repo("own", "a.txt", "own text\n");
         // Branch and text both differ from the other repository's, so either would give away a
         // wrong one. The helper's git commands must all run before GIT_DIR is set, or they would
         // obey it too.
         sh(other, "git checkout -q -b elsewhere");
         ::setenv("GIT_DIR", (other + "/.git").c_str(), 1);
         return std::pair{d + "/a.txt", Expect{"main", "own text\n"}};
       }},
      {"a text conversion configured for the file",
       [&] {
         std::string d = repo("textconv", ".gitattributes", "*.txt diff=upper\n");
         put(d + "/a.txt", "lower\n");
         // git appends a file name to the command, and `git show` applies such a conversion unless
         // told not to; head would then read `LOWER`.
         sh(d, "git config diff.upper.textconv 'tr a-z A-Z <' && git add a.txt && git commit -qm two");
         return std::pair{d + "/a.txt", Expect{"main", "lower\n"}};
       }},
      {"a UTF-8 mark",
       [&] {
         std::string d = repo("enc", "a.txt", "\xEF\xBB\xBFmark\r\n");
         return std::pair{d + "/a.txt", Expect{"main", "mark\n"}};
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto [file, expect] = c.make();
    auto got = tv::git_info(drives_, "C", segs(file));
    ::unsetenv("GIT_DIR");
    ASSERT_TRUE(got.ok()) << got.message();
    // Having no repository is no error: the result is ok and holds an empty answer.
    if (!expect.branch) {
      EXPECT_FALSE(got->has_value());
      continue;
    }
    ASSERT_TRUE(got->has_value());
    EXPECT_EQ((*got)->branch, *expect.branch);
    ASSERT_EQ((*got)->head.has_value(), expect.head.has_value());
    if (expect.head) {
      EXPECT_EQ((*got)->head->size(), expect.head->size());
      // Compared inside EXPECT_TRUE, so a mismatch in the 8 MiB case reports the sizes above and
      // does not print both texts.
      EXPECT_TRUE(*(*got)->head == *expect.head);
    }
    // Every git that git_info started must have been waited for by the time it returns.
    EXPECT_TRUE(no_children());
  }
}

TEST_F(GitInfo, WindowsCodePageAndRawNameBytes) {
  // A file name that is not UTF-8 reaches git as its own bytes: a U+FFFD in
  // its place would name another file, or none.
  std::string d = repo("bytes");
  std::string name = "caf\xE9.txt";
  put(d + "/" + name, "caf\xE9\n");
  sh(d, "git add . && git commit -qm one");
  auto got = tv::git_info_for_path(d + "/" + name);
  ASSERT_TRUE(got.has_value());
  // A lone E9 byte is not valid UTF-8, so the text is read as windows-1252, where it is U+00E9, in
  // UTF-8 the bytes C3 A9.
  EXPECT_EQ(got->head, "caf\xC3\xA9\n");
}

TEST_F(GitInfo, AnswerKeysInOrder) {
  // Compared as dumped text because the order of the keys counts; a missing head is written as
  // null and not left out.
  EXPECT_EQ(tv::to_json(tv::GitInfo{"main", "x"}).dump(), R"({"branch":"main","head":"x"})");
  EXPECT_EQ(tv::to_json(tv::GitInfo{"main", std::nullopt}).dump(), R"({"branch":"main","head":null})");
}

TEST_F(GitInfo, UnknownDriveIsTheResolverSentence) {
  // Unlike a missing repository, a drive that cannot be resolved is an error with a message.
  auto got = tv::git_info(drives_, "Q", {"a.txt"});
  ASSERT_FALSE(got.ok());
  EXPECT_FALSE(got.message().empty());
}

TEST_F(GitInfo, AGitThatHangsIsStoppedWithWhatItStarted) {
  std::string d = repo("hang", "a.txt", "x");
  std::string bin = tmp_ / "bin";
  std::filesystem::create_directories(bin);
  std::string pidfile = tmp_ / "sleeper.pid";
  // The script waits for a sleeper it put in the background. Killing the script alone would leave
  // that sleeper running for ten minutes.
  put(bin + "/git", "#!/bin/sh\nsleep 600 &\necho $! > '" + pidfile + "'\nwait\n");
  ::chmod((bin + "/git").c_str(), 0755);
  ::setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);

  // Orphans of the fake git become children of this process, so that the
  // test sees whether they die and reaps them.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  tv::GitRunLimits limits;
  // One second against a sleep of 600, so only the limit can end this run.
  limits.per_run = std::chrono::milliseconds(1000);
  auto got = tv::git_info(drives_, "C", segs(d + "/a.txt"), limits);
  ASSERT_TRUE(got.ok());
  EXPECT_FALSE(got->has_value());

  // git itself was reaped by git_info; the sleeper it started was killed
  // with it (a killed orphan dies a moment later: wait a while). On a busy
  // machine the limit may come before the sleeper has started at all.
  std::string text = get(pidfile);
  // -1 equals no pid that waitpid can return for a reaped child.
  pid_t sleeper = text.empty() ? -1 : std::stoi(text);
  bool all_gone = false;
  // At most 500 rounds with pauses of 10 ms, about five seconds. A round reaps one child at most,
  // and ECHILD ends the wait.
  for (int i = 0; i < 500 && !all_gone; ++i) {
    int status;
    pid_t r = ::waitpid(-1, &status, WNOHANG);
    if (r > 0) {
      EXPECT_EQ(r, sleeper) << "a child that git_info left unreaped";
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    } else if (r < 0 && errno == ECHILD) {
      all_gone = true;
    } else {
      ::usleep(10'000);
    }
  }
  EXPECT_TRUE(all_gone);
}

TEST_F(GitInfo, NoGitProgram) {
  std::string d = repo("nogit", "a.txt", "x");
  // PATH will hold just this empty folder, so git cannot be found; the repository had to be made
  // before that.
  std::string empty = tmp_ / "empty-bin";
  std::filesystem::create_directories(empty);
  ::setenv("PATH", empty.c_str(), 1);
  auto got = tv::git_info(drives_, "C", segs(d + "/a.txt"));
  ASSERT_TRUE(got.ok());
  EXPECT_FALSE(got->has_value());
}

TEST_F(GitInfo, OnlyTheFirstThreeDescriptorsReachGit) {
  std::string d = repo("fds", "a.txt", "x");
  std::string bin = tmp_ / "bin";
  std::filesystem::create_directories(bin);
  std::string seen = tmp_ / "fds.txt";
  std::string env_seen = tmp_ / "env.txt";
  // A git that notes its descriptors and environment, then acts as git.
  std::string args_seen = tmp_ / "args.txt";
  // The descriptor and environment lists are overwritten by each run and show the last one, while
  // the arguments are appended and show all runs in order.
  put(bin + "/git", "#!/bin/sh\nls /proc/$$/fd > '" + seen + "'\nenv > '" + env_seen + "'\necho \"$@\" >> '" +
                        args_seen + "'\nexec /usr/bin/git \"$@\"\n");
  ::chmod((bin + "/git").c_str(), 0755);
  ::setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
  int leaked = ::open("/dev/null", O_RDONLY);  // no close-on-exec
  ::setenv("GIT_DIR", "/nowhere", 1);
  auto got = tv::git_info(drives_, "C", segs(d + "/a.txt"));
  ::close(leaked);
  ASSERT_TRUE(got.ok());
  ASSERT_TRUE(got->has_value());
  // With GIT_DIR=/nowhere passed on, the real git behind the script would have failed.
  EXPECT_EQ((*got)->head, "x");
  // The shell may hold its script open; the descriptor this process left
  // without close-on-exec must not be there.
  std::string fds = "\n" + get(seen);
  // The line ends on both sides make the number match a whole line: 5 is not found inside 15. The
  // one put in front of the list covers its first line.
  EXPECT_EQ(fds.find("\n" + std::to_string(leaked) + "\n"), std::string::npos) << fds;
  std::string env = get(env_seen);
  EXPECT_NE(env.find("GIT_TERMINAL_PROMPT=0\n"), std::string::npos);
  EXPECT_NE(env.find("GIT_PAGER=cat\n"), std::string::npos);
  EXPECT_EQ(env.find("GIT_DIR="), std::string::npos);
  // SetUp had set this one, so more than GIT_DIR is kept from the child.
  EXPECT_EQ(env.find("GIT_CONFIG_NOSYSTEM="), std::string::npos);
  // No optional locks, no file-system monitor, no text conversion.
  std::string base = "-C " + d + " --no-optional-locks -c core.fsmonitor=false ";
  // The whole log is compared, so there are exactly two runs: first the branch, then the text.
  EXPECT_EQ(get(args_seen), base + "rev-parse --abbrev-ref HEAD\n" + base + "show --no-textconv HEAD:a.txt\n");
}

// A byte order mark picks the encoding and is dropped; without one, valid UTF-8 stays and other
// bytes are read as windows-1252, so 80 becomes the euro sign. In the big-endian case D83D DE00
// join into U+1F600. The UTF-16 inputs hold zero bytes and need their length given, or the string
// would end at the first one.
TEST(GitDecodeText, CommittedBytesDecodeAsTheWalkDoes) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"plain", "plain"},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9",
       "caf\xC3\xA9"},
      {"\xEF\xBB\xBF"
       "caf\xE9",
       "\xC3\xAF\xC2\xBB\xC2\xBF"
       "caf\xC3\xA9"},  // mark kept, as windows-1252
      {"caf\xE9 \x80 \x81", "caf\xC3\xA9 \xE2\x82\xAC \xC2\x81"},
      {std::string("\xFF\xFE"
                   "a\0\xE9\0",
                   6),
       "a\xC3\xA9"},
      {std::string("\xFE\xFF"
                   "\0a\xD8\x3D\xDE\x00",
                   8),
       "a\xF0\x9F\x98\x80"},
      {std::string("\xFF\xFE"
                   "a\0\x00\xD8"
                   "b",
                   7),
       "a\xEF\xBF\xBD\xEF\xBF\xBD"},  // lone high half, odd byte
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tv::decode_text(c.bytes), c.text) << c.bytes;
}
