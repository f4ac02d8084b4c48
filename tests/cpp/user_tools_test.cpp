// Running a user's command line and opening a terminal: the answer comes
// before the command ends, the command runs in the folder, detached, with
// nothing of the editor's descriptors, and is reaped; terminals are found
// in order on the absolute PATH entries only.
#include <fcntl.h>

#include "bridge/command_table.hpp"
#include "tools/user_tools.hpp"
#include "lsp_support.hpp"
#include "startup/command_families.hpp"

using lsptest::eventually;
using tvtest::get;
using tvtest::put;
using tvtest::segs;

namespace {

// Every test gets its own temporary tree, with a `bin` for fake terminals and a `work dir` the
// commands run in. The commands run on after the call returns, so the tests have them leave files
// there and poll for those with `eventually`. PATH and the current directory belong to the whole
// process, so a test that changes them must put them back.
class Tools : public ::testing::Test {
 protected:
  void SetUp() override {
    // `getenv` gives null when PATH is unset, and a `std::string` must not be built from null.
    saved_path_ = ::getenv("PATH") ? ::getenv("PATH") : "/usr/bin:/bin";
    bin_ = tmp_ / "bin";
    // The space in the name shows up any place where the folder would be split into two words.
    work_ = tmp_ / "work dir";
    std::filesystem::create_directories(bin_);
    std::filesystem::create_directories(work_);
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  tv::Status run(const std::string& line) { return tv::sys_run(drives_, "C", segs(work_), line); }
  tv::Status terminal(const std::string& folder) { return tv::sys_terminal(drives_, "C", segs(folder)); }

  // A terminal that notes its name, its argument count and its folder.
  void fake_terminal(const std::string& folder, const std::string& name) {
    std::string path = folder + "/" + name;
    // `$#` and `$PWD` expand when the script runs, while the name is pasted in here. The script
    // needs only `/bin/sh` and its built-in echo, so it still works when PATH holds nothing but
    // `bin_`. Appending makes a second start show as a second line.
    put(path, "#!/bin/sh\necho \"" + name + " $# $PWD\" >> '" + tmp_ / "terminals.log" + "'\n");
    ::chmod(path.c_str(), 0755);
  }
  std::string terminals() const { return get(tmp_ / "terminals.log"); }

  // A zombie keeps its /proc entry until its parent waits for it, so a missing entry means ended
  // and reaped.
  static bool gone(pid_t pid) { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }

  tvtest::TempDir tmp_;
  std::string bin_;
  std::string work_;
  std::string saved_path_;
  tv::DriveState drives_{tvtest::root_only()};
};

TEST_F(Tools, RunAnswersAtOnceAndTheCommandRunsInTheFolder) {
  ASSERT_TRUE(run("echo $$ > pid; sleep 2; touch done").ok());
  // The two-second sleep is the margin: had `run` waited, `done` would already exist.
  EXPECT_FALSE(std::filesystem::exists(work_ + "/done")) << "the answer waited for the command";
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(work_ + "/done"); }));
  // The shell writes `pid` before `done`, so the number is complete by now.
  pid_t pid = std::stoi(get(work_ + "/pid"));
  EXPECT_TRUE(eventually([&] { return gone(pid); })) << "left as a zombie";
}

TEST_F(Tools, RunGivesTheChildOnlyTheNullDeviceInASessionOfItsOwn) {
  int leaky = ::open("/dev/null", O_RDONLY);  // no close-on-exec
  // A descriptor of 0 to 2 would be hidden by the child's own standard streams and prove nothing
  // about leaks.
  ASSERT_GE(leaky, 3);
  // `fstat` raises for closed descriptors, so only open ones are listed, and `fds.txt` is opened
  // after the loop so it does not list itself. The test's own session id is pasted in for the
  // script to compare with.
  put(work_ + "/probe.py",
      "import os\n"
      "fds = []\n"
      "for fd in range(1024):\n"
      "    try:\n"
      "        os.fstat(fd)\n"
      "        fds.append('%d=%s' % (fd, os.readlink('/proc/self/fd/%d' % fd)))\n"
      "    except OSError:\n"
      "        pass\n"
      "own = os.getsid(0) == os.getpgid(0) and os.getsid(0) != " +
          std::to_string(::getsid(0)) +
          "\n"
          "open('fds.txt', 'w').write(' '.join(fds) + (' own-session' if own else ''))\n");
  ASSERT_TRUE(run("/usr/bin/python3 probe.py").ok());
  ::close(leaky);
  ASSERT_TRUE(eventually([&] { return !get(work_ + "/fds.txt").empty(); }));
  EXPECT_EQ(get(work_ + "/fds.txt"), "0=/dev/null 1=/dev/null 2=/dev/null own-session");
}

TEST_F(Tools, TwentyRunsLeaveNoZombie) {
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(run("echo $$ >> pids").ok());
  std::vector<pid_t> pids;
  // Counting line ends rather than numbers makes sure that all twenty shells have finished
  // writing.
  ASSERT_TRUE(eventually([&] {
    std::string text = get(work_ + "/pids");
    return std::count(text.begin(), text.end(), '\n') == 20;
  }));
  std::stringstream in(get(work_ + "/pids"));
  for (pid_t pid; in >> pid;) pids.push_back(pid);
  // A shell writes its pid before it exits, so each one needs its own wait.
  for (pid_t pid : pids) EXPECT_TRUE(eventually([&] { return gone(pid); })) << pid;
}

TEST_F(Tools, RunFailures) {
  auto r = tv::sys_run(drives_, "C", segs(work_ + "/missing"), "true");
  ASSERT_FALSE(r.ok());
  // The message quotes the command line, though it is the folder that is missing.
  EXPECT_EQ(r.message(), "Cannot run \"true\": No such file or directory (os error 2)");
  EXPECT_FALSE(tv::sys_run(drives_, "Q", segs(work_), "true").ok());
}

TEST_F(Tools, TerminalsInOrderOnTheAbsolutePathOnly) {
  // Only konsole and xterm: konsole, without arguments, in the folder.
  fake_terminal(bin_, "xterm");
  // Written after xterm but listed before it, so the list decides and not the order of creation.
  fake_terminal(bin_, "konsole");
  ::setenv("PATH", bin_.c_str(), 1);
  ASSERT_TRUE(terminal(work_).ok());
  ASSERT_TRUE(eventually([&] { return !terminals().empty(); }));
  EXPECT_EQ(terminals(), "konsole 0 " + work_ + "\n");

  // The order of all seven.
  std::vector<std::string> names(std::begin(tv::kTerminalPrograms), std::end(tv::kTerminalPrograms));
  EXPECT_EQ(names, (std::vector<std::string>{"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal",
                                             "kitty", "alacritty", "xterm"}));

  // None: the sentence. A missing folder: its own sentence.
  std::string empty = tmp_ / "empty";
  std::filesystem::create_directories(empty);
  ::setenv("PATH", empty.c_str(), 1);
  EXPECT_EQ(terminal(work_).message(),
            "No terminal program found (tried x-terminal-emulator, gnome-terminal, konsole, xterm ...).");
  ::setenv("PATH", bin_.c_str(), 1);
  // `bin_` is back on PATH, so a terminal can be found and the folder alone causes the failure.
  EXPECT_EQ(terminal(work_ + "/missing").message(), "The working folder was not found.");
  put(work_ + "/file", "x");
  EXPECT_EQ(terminal(work_ + "/file").message(), "The working folder was not found.");

  // A terminal lying in the folder is not run through "." or an empty entry.
  put(tmp_ / "terminals.log", "");
  fake_terminal(work_, "xterm");
  char old_cwd[4096];
  ASSERT_TRUE(::getcwd(old_cwd, sizeof old_cwd));
  // From here "." and an empty PATH entry both mean `work_`, where the fake xterm lies.
  ASSERT_EQ(::chdir(work_.c_str()), 0);
  // An empty entry can stand before a leading colon or after a trailing one; by convention both
  // mean the current directory.
  for (const std::string& path : std::vector<std::string>{".:" + empty, ":" + empty, empty + ":", "."}) {
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(terminal(work_).message(),
              "No terminal program found (tried x-terminal-emulator, gnome-terminal, konsole, xterm ...).")
        << path;
  }
  ASSERT_EQ(::chdir(old_cwd), 0);
  // A terminal started by mistake would write its log line a little later, so an immediate look
  // could miss it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(terminals(), "");
}

TEST_F(Tools, TheCommandsThroughTheTable) {
  auto table = tv::build_command_table();
  tv::AppState st;
  auto call = [&](const std::string& name, tv::Json args) {
    tv::Args a = tv::Args::named(name, std::move(args));
    const auto* entry = table.find(name);
    EXPECT_NE(entry, nullptr) << name;
    return entry->handler(a, st);
  };
  ASSERT_TRUE(call("sys_run", {{"drive", "C"}, {"path", segs(work_)}, {"line", "touch ran"}}).ok());
  EXPECT_TRUE(eventually([&] { return std::filesystem::exists(work_ + "/ran"); }));
  fake_terminal(bin_, "xterm");
  ::setenv("PATH", bin_.c_str(), 1);
  ASSERT_TRUE(call("sys_terminal", {{"drive", "C"}, {"path", segs(work_)}}).ok());
  // Waits for the whole line, since xterm, last in the list, is the only one present.
  EXPECT_TRUE(eventually([&] { return terminals() == "xterm 0 " + work_ + "\n"; }));
  EXPECT_FALSE(call("sys_terminal", {{"drive", "C"}}).ok());
}

}  // namespace
