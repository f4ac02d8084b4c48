// PATH registration in a throw-away home folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "startup/path_registration.hpp"

namespace {

namespace fs = std::filesystem;

// Compared byte for byte, including the closing line end. $HOME and $PATH stay literal here, for
// the shell to expand when it reads the file.
const std::string kBlock =
    "# >>> Torvane (PATH) >>>\nexport PATH=\"$HOME/.local/bin:$PATH\"\n# <<< Torvane (PATH) <<<\n";

class PathReg : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/tv-pathreg-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    home_ = tmpl;
    program_ = home_ + "/opt/torvane-bin";
    fs::create_directories(home_ + "/opt");
    write(program_, "");
  }
  void TearDown() override { fs::remove_all(home_); }

  // Builds a new value on each call, so a test can change its own copy, as Failures does, without
  // touching the fixture.
  tv::PathRegistrationEnv env() const {
    tv::PathRegistrationEnv e;
    e.home = home_;
    // The lambda captures this local copy, so it owns its string and does not depend on the
    // fixture object.
    std::string program = program_;
    e.program_path = [program]() -> tv::Result<std::string> { return program; };
    return e;
  }
  // Replaces whatever the file held. The temporary stream is closed at the end of the statement,
  // so the bytes are in the file before the next call looks at it.
  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string link() const { return home_ + "/.local/bin/torvane"; }

  std::string home_;
  std::string program_;
};

TEST_F(PathReg, FirstStartLinksAndAppendsThenSecondStartChangesNothing) {
  // The block must start on a line of its own: this file gets a line end first, while the empty
  // .profile and the already ended .zprofile get the block alone.
  write(home_ + "/.bashrc", "alias ll='ls -l'");  // no final line end
  write(home_ + "/.profile", "");
  write(home_ + "/.zprofile", "x=1\n");

  auto first = tv::register_on_path(env());
  ASSERT_TRUE(first.ok()) << first.message();
  EXPECT_TRUE(first->changed);
  EXPECT_EQ(fs::read_symlink(link()).string(), program_);
  EXPECT_EQ(read(home_ + "/.bashrc"), "alias ll='ls -l'\n" + kBlock);
  EXPECT_EQ(read(home_ + "/.profile"), kBlock);
  EXPECT_EQ(read(home_ + "/.zprofile"), "x=1\n" + kBlock);
  // Startup files that do not exist are not created.
  EXPECT_FALSE(fs::exists(home_ + "/.zshrc"));
  EXPECT_FALSE(fs::exists(home_ + "/.bash_profile"));
  // The notes follow the order of the work, the link first and then .zprofile, .bashrc and
  // .profile, not the order in which the test wrote the files.
  EXPECT_EQ(first->notes, (std::vector<std::string>{
                              "linked " + link() + " -> " + program_,
                              "added ~/.local/bin to " + home_ + "/.zprofile",
                              "added ~/.local/bin to " + home_ + "/.bashrc",
                              "added ~/.local/bin to " + home_ + "/.profile",
                          }));

  // The time is compared as well as the text, because rewriting the file with the same bytes would
  // pass a check of the text alone.
  auto mtime = fs::last_write_time(home_ + "/.bashrc");
  auto second = tv::register_on_path(env());
  ASSERT_TRUE(second.ok()) << second.message();
  EXPECT_FALSE(second->changed);
  EXPECT_TRUE(second->notes.empty());
  EXPECT_EQ(read(home_ + "/.bashrc"), "alias ll='ls -l'\n" + kBlock);
  EXPECT_EQ(fs::last_write_time(home_ + "/.bashrc"), mtime);
}

TEST_F(PathReg, NonUtf8FileIsLeftByteForByteAndLaterFilesAreNotVisited) {
  // In UTF-8 the byte E9 opens a three-byte sequence, and the quote after it cannot continue one,
  // so the file is not valid text.
  const std::string latin1 = "export NAME=\"Jos\xE9\"\n";
  write(home_ + "/.zshrc", "");
  write(home_ + "/.bashrc", latin1);
  write(home_ + "/.profile", "p\n");

  auto r = tv::register_on_path(env());
  ASSERT_FALSE(r.ok());
  // rfind with position 0 matches only at the start, which makes this a prefix check and leaves
  // the reason after the colon open.
  EXPECT_EQ(r.message().rfind("Cannot update " + home_ + "/.bashrc: ", 0), 0u) << r.message();
  EXPECT_EQ(read(home_ + "/.bashrc"), latin1);
  // .zshrc comes before .bashrc and keeps its block: a failure ends the run but does not undo what
  // was already written.
  EXPECT_EQ(read(home_ + "/.zshrc"), kBlock);
  EXPECT_EQ(read(home_ + "/.profile"), "p\n");
}

TEST_F(PathReg, MarkerAlreadyThereIsLeftAlone) {
  // The opening marker alone is enough to count as registered, even with no export line and no
  // closing marker after it.
  write(home_ + "/.zshrc", "# >>> Torvane (PATH) >>>\n");
  auto r = tv::register_on_path(env());
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(read(home_ + "/.zshrc"), "# >>> Torvane (PATH) >>>\n");
}

TEST_F(PathReg, StartupFileBehindALinkIsWrittenThroughIt) {
  fs::create_directories(home_ + "/dots");
  write(home_ + "/dots/bashrc", "a\n");
  fs::create_symlink(home_ + "/dots/bashrc", home_ + "/.bashrc");
  ASSERT_TRUE(tv::register_on_path(env()).ok());
  // Replacing the file by renaming a new one over it would turn the link into a regular file; the
  // link has to survive and its target has to change.
  EXPECT_TRUE(fs::is_symlink(home_ + "/.bashrc"));
  EXPECT_EQ(read(home_ + "/dots/bashrc"), "a\n" + kBlock);
}

TEST_F(PathReg, RegularFileNamedTorvaneStaysAndStartupFilesAreStillUpdated) {
  fs::create_directories(home_ + "/.local/bin");
  write(link(), "mine");
  write(home_ + "/.profile", "");
  auto r = tv::register_on_path(env());
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(read(link()), "mine");
  EXPECT_EQ(r->notes.front(), link() + " exists and is not a Torvane symlink; left untouched");
  EXPECT_EQ(read(home_ + "/.profile"), kBlock);
}

TEST_F(PathReg, LinkToAnOlderCopyIsRepointed) {
  fs::create_directories(home_ + "/.local/bin");
  // The target was never created, so the link dangles. A check that follows links would report
  // nothing there, yet the link has to be found and replaced.
  fs::create_symlink(home_ + "/old/torvane", link());
  auto r = tv::register_on_path(env());
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_TRUE(r->changed);
  EXPECT_EQ(fs::read_symlink(link()).string(), program_);
}

TEST_F(PathReg, LinkEqualByComponentsIsKept) {
  fs::create_directories(home_ + "/.local/bin");
  // The doubled slash, the "." and the final slash all vanish when paths are compared by
  // component. The link keeps its own spelling, and with no startup files present nothing else
  // could set changed.
  std::string spelled = home_ + "//opt/./torvane-bin/";
  fs::create_symlink(spelled, link());
  auto r = tv::register_on_path(env());
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_FALSE(r->changed);
  EXPECT_EQ(fs::read_symlink(link()).string(), spelled);
}

TEST_F(PathReg, Failures) {
  tv::PathRegistrationEnv no_home = env();
  // A home that is not set and one that is empty give the same error.
  no_home.home.reset();
  EXPECT_EQ(tv::register_on_path(no_home).message(), "Cannot find the home folder");
  no_home.home = "";
  EXPECT_EQ(tv::register_on_path(no_home).message(), "Cannot find the home folder");

  tv::PathRegistrationEnv no_program = env();
  no_program.program_path = []() -> tv::Result<std::string> { return std::string("/"); };
  EXPECT_EQ(tv::register_on_path(no_program).message(), "The program has no directory");

  // A regular file sits where the folder .local is needed, so .local/bin cannot be made. The link
  // step comes first, so .profile is still empty afterwards.
  write(home_ + "/.local", "a file in the way");
  write(home_ + "/.profile", "");
  EXPECT_EQ(tv::register_on_path(env()).message(), "Cannot create " + home_ + "/.local/bin: Not a directory");
  EXPECT_EQ(read(home_ + "/.profile"), "");
}

TEST(PathRegPaths, EqualByComponents) {
  EXPECT_TRUE(tv::paths_equal("/a//b/", "/a/b"));
  EXPECT_TRUE(tv::paths_equal("/a/./b", "/a/b"));
  // The leading slash counts as part of the path, so an absolute path never equals a relative one.
  EXPECT_FALSE(tv::paths_equal("/a/b", "a/b"));
  EXPECT_FALSE(tv::paths_equal("/a/b", "/a/bc"));
}

}  // namespace
