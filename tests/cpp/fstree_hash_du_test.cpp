// Hashing against the system's sha256sum and sha1sum, and measuring trees.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "fsops/tree_du.hpp"
#include "fsops/tree_hash.hpp"
#include "fstree_fixture.hpp"
#include "bridge/command_table.hpp"
#include "fsops/fsops_commands.hpp"

namespace {

using namespace fstree_test;

// Checks tv::fs_hash and tv::fs_du on entries made in the temporary folder. Expected digests come
// from the shell tools, whose output is cut at the first space because the file name follows the
// digest. If a tool cannot run, the result is empty and the comparison fails. Hash and Du are
// aliases of one fixture and serve to name the two groups of tests.
std::string first_word_of(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out.substr(0, out.find(' '));
}

using Hash = TempTree;

TEST_F(Hash, MatchesTheSystemTools) {
  // The fixed seed gives the same bytes in every run.
  std::mt19937 rng(42);
  // Nothing, one byte, exactly 1 MiB, and 3 MiB plus 17 bytes, so that the last read of a large
  // file is a partial one.
  for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(1 << 20), std::size_t(3 << 20) + 17}) {
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng());
    std::string path = at("f" + std::to_string(size));
    write(path, bytes);
    auto h = tv::fs_hash(st_, "C", seg("f" + std::to_string(size)), 3);
    ASSERT_TRUE(h.ok()) << h.message();
    EXPECT_EQ(h->sha256, first_word_of("sha256sum '" + path + "'")) << size;
    EXPECT_EQ(h->sha1, first_word_of("sha1sum '" + path + "'")) << size;
    EXPECT_EQ(h->size, size);
  }
  EXPECT_EQ(st_.ops.size(), 0u);
}

TEST_F(Hash, FailuresAndCancel) {
  fs::create_directories(at("folder"));
  EXPECT_EQ(tv::fs_hash(st_, "C", seg("folder"), 1).message(), "Is a directory");
  EXPECT_EQ(tv::fs_hash(st_, "C", seg("missing"), 1).message(), "Not found");
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  EXPECT_EQ(tv::fs_hash(st_, "C", seg("pipe"), 1).message(), "Not a regular file");
  // This device never reaches an end, so it has to be refused before reading starts.
  EXPECT_EQ(tv::fs_hash(st_, "C", {"dev", "zero"}, 1).message(), "Not a regular file");
  write(at("f"), "abc");
  st_.ops.op_cancel_flag(7)->store(true);
  EXPECT_EQ(tv::fs_hash(st_, "C", seg("f"), 7).message(), "Cancelled");
  EXPECT_EQ(st_.ops.size(), 0u);
}

TEST_F(Hash, CommandAnswersKeysInOrder) {
  tv::CommandTable table;
  tv::register_fstree_commands(table);
  write(at("f"), "");
  tv::Json args = {{"drive", "C"}, {"path", seg("f")}, {"op", 5u}};
  auto a = tv::Args::named("fs_hash", args);
  auto r = table.find("fs_hash")->handler(a, st_);
  ASSERT_TRUE(r.ok()) << r.message();
  // Comparing the dumped text, not parsed values, makes the key order part of the check.
  EXPECT_EQ(std::get<tv::Json>(r->body).dump(),
            R"({"sha256":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",)"
            R"("sha1":"da39a3ee5e6b4b0d3255bfef95601890afd80709","size":0})");
}

using Du = TempTree;

TEST_F(Du, CountsWithoutFollowingLinksOrOpeningSpecialFiles) {
  write(at("one"), "12345");
  EXPECT_EQ(*tv::fs_du(st_, "C", seg("one"), 1), (tv::DiskUsage{5, 1, 0}));

  fs::create_directories(at("empty"));
  // The start folder itself is not counted.
  EXPECT_EQ(*tv::fs_du(st_, "C", seg("empty"), 1), (tv::DiskUsage{0, 0, 0}));

  fs::create_directories(at("t/a/b"));
  fs::create_directories(at("t/.hidden"));
  write(at("t/a/b/x"), std::string(1000, 'x'));
  write(at("t/.hidden/y"), "yy");
  write(at("big"), std::string(100000, 'b'));
  fs::create_symlink(at("big"), at("t/link"));
  fs::create_symlink(at("t"), at("t/a/loop"));
  ASSERT_EQ(::mkfifo(at("t/pipe").c_str(), 0600), 0);
  // The size of a link is the length of the path it holds, so the 100000 bytes of "big" must not
  // appear in the total.
  std::uint64_t links = at("big").size() + at("t").size();
  // The five files are x, y, link, loop and pipe; the three folders are a, a/b and .hidden.
  // Following "loop" would lead back into "t".
  EXPECT_EQ(*tv::fs_du(st_, "C", seg("t"), 1), (tv::DiskUsage{1000 + 2 + links, 5, 3}));

  // A link to a folder, named as the start, is one entry of its own size.
  EXPECT_EQ(*tv::fs_du(st_, "C", seg("t/a/loop"), 1), (tv::DiskUsage{at("t").size(), 1, 0}));

  EXPECT_EQ(tv::fs_du(st_, "C", seg("missing"), 1).message(), "Not found");
  st_.ops.op_cancel_flag(9)->store(true);
  // Unlike hashing, a cancelled measurement is no error: it answers what was counted so far, here
  // nothing.
  EXPECT_EQ(*tv::fs_du(st_, "C", seg("t"), 9), (tv::DiskUsage{0, 0, 0}));
  EXPECT_EQ(st_.ops.size(), 0u);
}

}  // namespace
