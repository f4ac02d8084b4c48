// Handing paths and addresses to the desktop: which addresses pass, the
// launchers in their order with their arguments (recorded by fake
// launchers on a PATH of the test's own), the failure texts, and a
// launcher that never returns.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "fsio_support.hpp"
#include "bridge/invoke_handler.hpp"
#include "openers/opener.hpp"
#include "startup/command_families.hpp"

using namespace tvtest;

namespace {

// Exercises the calls that hand addresses and paths to desktop launchers, without reaching a real
// desktop. The fixture points PATH at a folder that starts out empty, each test puts shell scripts
// there under launcher names, and every script appends its name and arguments to one shared log. A
// test then compares the status a call returned with the log, which shows which launchers ran, in
// what order and with what arguments. The last test goes through the command table instead and
// checks the replies to printing.
class Opener : public ::testing::Test {
 protected:
  // PATH is replaced and not extended, so a launcher installed on the machine cannot run. For the
  // same reason the scripts name /bin/sh and /bin/sleep by their full paths.
  void SetUp() override {
    saved_path_ = ::getenv("PATH") ? ::getenv("PATH") : "/usr/bin:/bin";
    bin_ = tmp_ / "bin";
    std::filesystem::create_directories(bin_);
    ::setenv("PATH", bin_.c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  // A launcher that writes its name and each argument on a line of the log,
  // then runs `tail` (an exit, or a wait).
  void launcher(const std::string& name, const std::string& tail = "exit 0") {
    std::string script = "#!/bin/sh\n{ printf '%s' '" + name +
                         "'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } >> '" + log() + "'\n" + tail +
                         "\n";
    put(bin_ + "/" + name, script);
    ::chmod((bin_ + "/" + name).c_str(), 0755);
  }
  std::string log() const { return tmp_ / "launched.log"; }
  std::string launched() const { return get(log()); }

  TempDir tmp_;
  std::string bin_;
  std::string saved_path_;
  // Turns the drive letters given to sys_open into folders. The tests use C as a drive that exists
  // and Q as one that does not.
  tv::DriveState drives_{root_only()};
};

}  // namespace

TEST_F(Opener, OnlyPlainHttpAddressesPass) {
  launcher("xdg-open");
  // The scheme must be in lower case. Characters beyond ASCII may pass, as the accented one does,
  // but white space is refused in its Unicode forms too, here U+00A0, U+3000 and U+2028.
  struct Case {
    std::string url;
    bool opens;
  } cases[] = {
      {"http://x", true},
      {"https://example.com/a?b=c&d=%20#top", true},
      {"https://example.com/caf\xC3\xA9", true},
      {"HTTP://x", false},
      {"Https://x", false},
      {"ftp://x", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"http:/x", false},
      {"", false},
      {" http://x", false},
      {"http://a b", false},
      {"http://a\tb", false},
      {"http://a\nb", false},
      {"http://a\"b", false},
      {"http://a\xC2\xA0"
       "b",
       false},  // no-break space
      {"http://a\xE3\x80\x80"
       "b",
       false},  // ideographic space
      {"http://a\xE2\x80\xA8"
       "b",
       false},  // line separator
  };
  for (const auto& c : cases) {
    // The check and the call that uses it must agree on every address.
    EXPECT_EQ(tv::is_openable_url(c.url), c.opens) << c.url;
    auto r = tv::sys_open_url(c.url);
    if (c.opens) {
      EXPECT_TRUE(r.ok()) << c.url << ": " << r.message();
    } else {
      ASSERT_FALSE(r.ok()) << c.url;
      EXPECT_EQ(r.message(), "Only http(s) links can be opened") << c.url;
    }
  }
  // Only the three accepted addresses are logged, so a refused one is turned away before any
  // launcher starts.
  EXPECT_EQ(launched(),
            "xdg-open [http://x]\n"
            "xdg-open [https://example.com/a?b=c&d=%20#top]\n"
            "xdg-open [https://example.com/caf\xC3\xA9]\n");
}

TEST_F(Opener, LaunchersInOrderUntilOneSucceeds) {
  launcher("xdg-open", "exit 3");
  launcher("gio", "exit 4");
  launcher("gnome-open", "exit 0");
  // It would succeed as well. That it is missing from the log shows that the chain ends at the
  // first launcher to exit with 0.
  launcher("kde-open6");
  ASSERT_TRUE(tv::sys_open_url("https://example.com/").ok());
  EXPECT_EQ(launched(),
            "xdg-open [https://example.com/]\n"
            "gio [open] [https://example.com/]\n"
            "gnome-open [https://example.com/]\n");
}

TEST_F(Opener, ArgumentsThatLookLikeOptions) {
  // Builds the argument lists without starting anything. A leading dash would be read as an
  // option, so the first three launchers get ./ in front of the path, and the kde ones get --
  // before it.
  auto commands = tv::launcher_commands("-x");
  std::vector<std::vector<std::string>> expected = {
      {"xdg-open", "./-x"},      {"gio", "open", "./-x"},   {"gnome-open", "./-x"},
      {"kde-open6", "--", "-x"}, {"kde-open5", "--", "-x"}, {"kde-open", "--", "-x"},
  };
  EXPECT_EQ(commands, expected);
}

TEST_F(Opener, FailureTexts) {
  // None can be started.
  auto r = tv::sys_open_url("http://x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "Cannot open http://x: No such file or directory (os error 2)");

  // The last launcher that ran and failed names the failure.
  launcher("gio", "exit 2");
  launcher("kde-open5", "exit 5");
  // Only gio and kde-open5 exist now. kde-open is tried after them and cannot be started, yet the
  // message still names kde-open5: a launcher that is missing does not hide the failure of one
  // that ran.
  r = tv::sys_open_url("http://x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "Cannot open http://x: Launcher kde-open5 -- http://x failed with exit status 5");
  EXPECT_EQ(launched(), "gio [open] [http://x]\nkde-open5 [--] [http://x]\n");
}

TEST_F(Opener, ALauncherThatDoesNotReturnFreesTheCall) {
  std::string pidfile = tmp_ / "pid";
  // exec keeps the shell's pid, so the number in the pid file is that of the sleep, which the test
  // kills at the end.
  launcher("xdg-open", "echo $$ > '" + pidfile + "'\nexec /bin/sleep 600");
  launcher("gio");
  tv::OpenerLimits limits;
  // Short against the 600 seconds of the sleep, so the call can return in time only by giving up
  // its wait.
  limits.per_launcher = std::chrono::milliseconds(300);
  // Taken as opened: the handler runs in the foreground; the next launcher
  // would open the address a second time.
  EXPECT_TRUE(tv::sys_open_url("http://x", limits).ok());
  EXPECT_EQ(launched(), "xdg-open [http://x]\n");
  ::kill(std::stoi(get(pidfile)), SIGKILL);
}

TEST_F(Opener, OpenSendsOnlyFilesAndFolders) {
  launcher("xdg-open");
  // The space in the name must reach the launcher inside a single argument.
  std::string folder = tmp_ / "a folder";
  std::filesystem::create_directories(folder);
  put(folder + "/note.txt", "x");
  std::string fifo = tmp_ / "pipe";
  ::mkfifo(fifo.c_str(), 0600);

  EXPECT_TRUE(tv::sys_open(drives_, "C", segs(folder)).ok());
  EXPECT_TRUE(tv::sys_open(drives_, "C", segs(folder + "/note.txt")).ok());

  auto missing = tv::sys_open(drives_, "C", segs(folder + "/none.txt"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "Cannot open " + folder + "/none.txt: No such file or directory (os error 2)");
  // The pipe exists, so it is refused for its kind and not as missing.
  auto pipe = tv::sys_open(drives_, "C", segs(fifo));
  ASSERT_FALSE(pipe.ok());
  EXPECT_EQ(pipe.message(), "Cannot open " + fifo + ": not a file or folder");
  auto no_drive = tv::sys_open(drives_, "Q", {"x"});
  ASSERT_FALSE(no_drive.ok());
  // rfind with position 0 tests for a prefix. npos means the text does not begin with "Cannot
  // open": an unknown drive is reported with its own message, not as a failed launch.
  EXPECT_EQ(no_drive.message().rfind("Cannot open", 0), std::string::npos) << no_drive.message();

  EXPECT_EQ(launched(), "xdg-open [" + folder + "]\nxdg-open [" + folder + "/note.txt]\n");
}

TEST_F(Opener, PrintNeedsTheWindowsWebView) {
  tv::CommandTable table = tv::build_command_table();
  tv::AppState state;
  const tv::CommandEntry* entry = table.find("print_page");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->mode, tv::Mode::immediate);

  auto a = tv::Args::named("print_page", tv::Json::object());
  // Without a print view set, the command answers with an error.
  auto reply = tv::to_reply(tv::run_guarded(*entry, a, state));
  EXPECT_EQ(reply.kind, tv::platform::Reply::Kind::error);
  EXPECT_EQ(reply.data, "current webview is not a WebviewWindow");

  int asked = 0;
  a.set_print_view([&asked]() -> tv::Status {
    ++asked;
    return {};
  });
  reply = tv::to_reply(tv::run_guarded(*entry, a, state));
  // A success without a value is sent as the JSON text null.
  EXPECT_EQ(reply.data, "null");
  EXPECT_EQ(asked, 1);

  // Replaces the view set before. The text of its failure must reach the reply unchanged.
  a.set_print_view([]() -> tv::Status { return tv::fail("no printing here"); });
  reply = tv::to_reply(tv::run_guarded(*entry, a, state));
  EXPECT_EQ(reply.data, "no printing here");
}
