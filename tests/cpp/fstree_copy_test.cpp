// Copying with progress messages, cancel, and the refusals that keep data safe.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fsops/tree_copy.hpp"
#include "fstree_fixture.hpp"

namespace {

using namespace fstree_test;

// Runs tv::fs_copy on real files in a fresh temporary folder. A test makes its sources there,
// calls copy(), then compares the returned message, the progress values gathered by sink_ and the
// state of the disk. The sink keeps messages across calls, so it must be replaced before a copy
// whose progress is checked on its own. Where st_.ops is checked, it must be empty: success,
// refusal and cancel alike leave no operation entry behind.
class Copy : public TempTree {
 protected:
  // An empty `to` is passed as an empty segment list, because seg("") would name the temporary
  // folder instead.
  tv::Status copy(const std::string& from, const std::string& to, std::uint32_t op = 1) {
    return tv::fs_copy(st_, "C", seg(from), "C", to.empty() ? std::vector<std::string>{} : seg(to), op,
                       tv::Channel(sink_));
  }
  std::vector<std::uint64_t> progress() const {
    std::vector<std::uint64_t> out;
    for (const auto& m : sink_->messages()) out.push_back(m.get<std::uint64_t>());
    return out;
  }
  // ftruncate sets the length without writing the data, so even a 64 MiB source is made quickly.
  // O_TRUNC drops earlier contents, leaving zeros between the two marks.
  static void sized(const std::string& path, off_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    // A few bytes that are not zero, at both ends, to see they arrive.
    if (size > 0) {
      ASSERT_EQ(::pwrite(fd, "S", 1, 0), 1);
      ASSERT_EQ(::pwrite(fd, "E", 1, size - 1), 1);
    }
    ::close(fd);
  }
  std::vector<std::string> leftovers() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().find(".qm-part-") != std::string::npos) out.push_back(e.path());
    return out;
  }
  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
};

TEST_F(Copy, ProgressAtTheLargeFileThreshold) {
  // Values are bytes per step, not running totals. One byte below 67108864 the whole file is one
  // message; from there on each 8388608 bytes is one, so 67108864 gives 8 and five more bytes give
  // a ninth message of 5. An empty file still sends a single 0.
  struct {
    off_t size;
    std::vector<std::uint64_t> want;
  } cases[] = {
      {0, {0}},
      {67108863, {67108863}},
      {67108864, std::vector<std::uint64_t>(8, 8388608)},
      {67108864 + 5,
       [] {
         std::vector<std::uint64_t> v(8, 8388608);
         v.push_back(5);
         return v;
       }()},
  };
  for (const auto& c : cases) {
    sink_ = std::make_shared<RecordingSink>();
    sized(at("src"), c.size);
    // In the first round "out" does not exist, so the copy has to create it; later rounds replace
    // the target of the round before.
    auto r = copy("src", "out/dst");
    ASSERT_TRUE(r.ok()) << c.size << ": " << r.message();
    EXPECT_EQ(progress(), c.want) << c.size;
    EXPECT_EQ(fs::file_size(at("out/dst")), static_cast<std::uintmax_t>(c.size));
    if (c.size > 0) {
      EXPECT_EQ(read(at("out/dst")), read(at("src"))) << c.size;
    }
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(st_.ops.size(), 0u);
  }
}

TEST_F(Copy, ReplacesTargetKeepingModeAndTimes) {
  for (off_t size : {off_t(10), off_t(67108864)}) {
    sized(at("src"), size);
    ::chmod(at("src").c_str(), 0640);
    // The access time comes first, then the modification time. They are set after the writes,
    // which would move the modification time again.
    struct timespec times[2] = {{1000000000, 5}, {1200000000, 7}};
    ASSERT_EQ(::utimensat(AT_FDCWD, at("src").c_str(), times, 0), 0);
    // Longer than the 10-byte source, so old bytes left at the end would show in st_size.
    write(at("dst"), std::string(100, 'o'));
    ASSERT_TRUE(copy("src", "dst").ok());
    struct stat st {};
    ASSERT_EQ(::stat(at("dst").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, size);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 7);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
  }
}

TEST_F(Copy, CancelBeforeTheStartLeavesTheTargetAlone) {
  sized(at("big"), 67108864);
  write(at("dst"), "old");
  // The flag is raised under the id the copy is then given, so the copy finds itself cancelled
  // before its first byte.
  st_.ops.op_cancel_flag(7)->store(true);
  EXPECT_EQ(copy("big", "dst", 7).message(), "Cancelled");
  EXPECT_EQ(read(at("dst")), "old");
  EXPECT_TRUE(progress().empty());
  EXPECT_TRUE(leftovers().empty());
  EXPECT_EQ(st_.ops.size(), 0u);
}

TEST_F(Copy, CopyOntoItselfIsRefusedAndLosesNothing) {
  for (off_t size : {off_t(12), off_t(67108864)}) {
    sized(at("self"), size);
    // Both links have paths that differ from the source, so comparing path text would not catch
    // them.
    fs::create_hard_link(at("self"), at("hard"));
    fs::create_symlink(at("self"), at("soft"));
    for (const char* target : {"self", "hard", "soft"}) {
      EXPECT_EQ(copy("self", target).message(), "The source and the target are the same file") << target;
      // A target opened with truncation would already have emptied the source, whatever message
      // came back.
      EXPECT_EQ(fs::file_size(at("self")), static_cast<std::uintmax_t>(size)) << target;
    }
    EXPECT_TRUE(leftovers().empty());
    // The second round creates the same names again, and that throws while they exist.
    fs::remove(at("hard"));
    fs::remove(at("soft"));
  }
}

TEST_F(Copy, Refusals) {
  fs::create_directories(at("folder"));
  fs::create_symlink(at("folder"), at("folder-link"));
  EXPECT_EQ(copy("folder-link", "x").message(), "Is a folder");
  EXPECT_EQ(copy("folder", "x").message(), "Is a folder");
  // The source is missing too, so this answer shows that the target path is checked first.
  EXPECT_EQ(copy("missing", "").message(), "Invalid path");
  EXPECT_EQ(copy("missing", "x").message(), "Not found");
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  EXPECT_EQ(copy("pipe", "x").message(), "Not a regular file");
  write(at("blocker"), "file where a folder should be");
  write(at("src"), "s");
  EXPECT_EQ(copy("src", "blocker/x").message(), "Already exists");
  EXPECT_EQ(st_.ops.size(), 0u);
}

TEST_F(Copy, LeftoverTemporaryLinkIsReplacedNotFollowed) {
  // Any name the copy may choose next is a link to a victim file.
  sized(at("big"), 67108864);
  write(at("victim"), "keep me");
  std::vector<std::string> planted;
  for (int n = 0; n < 64; ++n) {
    // The copy runs in this process, so the pid matches; with pid 1234 and n 7 the name ends in
    // "c12347".
    std::string name = at("dst.qm-part-c" + std::to_string(::getpid()) + std::to_string(n));
    fs::create_symlink(at("victim"), name);
    planted.push_back(name);
  }
  ASSERT_TRUE(copy("big", "dst").ok());
  EXPECT_EQ(read(at("victim")), "keep me");
  EXPECT_EQ(fs::file_size(at("dst")), 67108864u);
  // Removes the link itself, and does not fail for a name the copy has already used up.
  for (const auto& p : planted) fs::remove(p);
}

}  // namespace
