// The drive table over a fake mount layout, and the two directions of path
// resolution.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "drives/drive_table.hpp"

using tv::DriveSources;
using tv::DriveState;

namespace {

// Gives each test its own temporary tree below base_ that imitates the places where desktops mount
// volumes, and hands its folders to DriveState through sources(). Only C, whose root is "/",
// reaches outside the tree. A changed folder list shifts the letters that the tests below expect.
class FakeLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tv-drives-XXXXXX";
    base_ = mkdtemp(tmpl);
    // mkdir creates one level at a time, so parents stand before their children. A and AB are
    // there because the path of one is a text prefix of the other's.
    for (auto d :
         {"/media", "/media/u", "/media/u/USB", "/media/u/A", "/media/u/AB", "/run", "/run/media", "/run/media/u",
          "/run/media/u/Stick", "/mnt", "/mnt/empty", "/mnt/full", "/shares", "/shares/share"}) {
      mkdir((base_ + d).c_str(), 0755);
    }
    std::ofstream(base_ + "/mnt/full/x.txt") << "x";
    std::ofstream(base_ + "/media/u/not-a-folder") << "x";
    // These links to "/" sit below both kinds of candidate, the one flagged true and one flagged
    // false, and the expected table gives neither a letter.
    symlink("/", (base_ + "/mnt/rootlink").c_str());
    symlink("/", (base_ + "/media/u/rootlink").c_str());
  }
  void TearDown() override { std::system(("rm -rf '" + base_ + "'").c_str()); }

  // Without an argument no shares file is configured. The flag is true only for /mnt, the parent
  // whose empty folder the table test expects to be left out.
  DriveSources sources(std::optional<std::string> shares = std::nullopt) {
    DriveSources s;
    s.candidates = {{base_ + "/media/u", false}, {base_ + "/run/media/u", false}, {base_ + "/mnt", true}};
    s.shares_file = shares;
    return s;
  }
  // The path is the same on each call, so a second call replaces the earlier content. The
  // temporary stream closes at the end of its statement, so the text is on disk before the path is
  // returned.
  std::string write_shares(const std::string& json) {
    std::string file = base_ + "/unc-shares.json";
    std::ofstream(file) << json;
    return file;
  }

  std::string base_;
};

// Flattens each drive to "id=root|label|kind", so that one vector comparison checks the order and
// all four fields and a failure prints readable text.
std::vector<std::string> ids(const std::vector<tv::DriveInfo>& drives) {
  std::vector<std::string> out;
  for (const auto& d : drives) out.push_back(d.id + "=" + d.root + "|" + d.label + "|" + d.kind);
  return out;
}

}  // namespace

TEST_F(FakeLayout, VolumesInPathOrderAndTheMntRules) {
  DriveState state(sources());
  auto drives = state.build_drive_table();
  // Letters follow the order of the full paths, not of the candidates: /mnt is the last candidate,
  // yet /mnt/full gets G, before /run/media/u/Stick. The plain file below /media/u uses up no
  // letter.
  std::vector<std::string> expected = {
      "C=/||root",
      "D=" + base_ + "/media/u/A|A|volume",
      "E=" + base_ + "/media/u/AB|AB|volume",
      "F=" + base_ + "/media/u/USB|USB|volume",
      "G=" + base_ + "/mnt/full|full|volume",  // empty and root-link folders are no drives
      "H=" + base_ + "/run/media/u/Stick|Stick|volume",
  };
  EXPECT_EQ(ids(drives), expected);
}

TEST_F(FakeLayout, AtMostTwentyThreeVolumes) {
  // With the five volumes of the layout these make 30, while D to Z are 23 letters, so seven
  // volumes get none.
  for (int i = 0; i < 25; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "v%02d", i);
    mkdir((base_ + "/run/media/u/" + name).c_str(), 0755);
  }
  DriveState state(sources());
  auto drives = state.build_drive_table();
  ASSERT_EQ(drives.size(), 24u);  // C and D..Z
  EXPECT_EQ(drives.back().id, "Z");
}

TEST_F(FakeLayout, SharesAcceptedOnlyOnFreeLettersAndAsRealFolders) {
  std::string good = "/" + base_ + "/shares/share";  // "//tmp/..." reads as a share and is a folder here
  // The raw string keeps the JSON escapes, so T's value decodes to \\server\share: a well-formed
  // share that fails only for want of a folder. D is refused because /media/u/A already holds it.
  std::string file = write_shares(R"({"S":")" + good + R"(", "C":")" + good + R"(", "D":")" + good + R"(", "s":")" +
                                  good + R"(", "T":"\\\\server\\share", "U":"not a share", "VV":")" + good + R"("}  )");
  DriveState state(sources(file));
  auto drives = state.build_drive_table();
  ASSERT_FALSE(drives.empty());
  auto last = drives.back();
  EXPECT_EQ(last.id, "S");
  EXPECT_EQ(last.root, good);
  EXPECT_EQ(last.label, good);
  EXPECT_EQ(last.kind, "network");
  int network = 0;
  for (const auto& d : drives) network += d.kind == "network";
  EXPECT_EQ(network, 1);  // C and D taken, lower-case and two-letter keys dropped, \\server\share not a folder here
  // A lower-case letter is fine when asking for a drive, although a lower-case key in the shares
  // file is not.
  auto resolved = state.resolve_drive_path("s", {"a.txt"});
  ASSERT_TRUE(resolved.ok()) << resolved.message();
  EXPECT_EQ(*resolved, good + "/a.txt");
  // Both S's root and C's "/" lead to this path; the longer root has to win, with its two leading
  // slashes intact.
  auto located = state.locate_on_drive(good + "/a.txt");
  ASSERT_TRUE(located.ok());
  EXPECT_EQ(located->drive, "S");
  EXPECT_EQ(located->path, std::vector<std::string>{"a.txt"});
}

TEST_F(FakeLayout, InvalidSharesFileGivesNoSharesForTheProcess) {
  // The same kind of folder is accepted as S in the test above, so only the text after the closing
  // brace can be what drops it here.
  std::string good = "/" + base_ + "/shares/share";
  std::string file = write_shares(R"({"S":")" + good + R"("} trailing)");
  DriveState state(sources(file));
  for (const auto& d : state.build_drive_table()) EXPECT_NE(d.kind, "network");
  write_shares(R"({"S":")" + good + R"("})");  // fixed, but not read again in this process
  for (const auto& d : state.build_drive_table()) EXPECT_NE(d.kind, "network");
}

TEST_F(FakeLayout, ResolveSentences) {
  DriveState state(sources());
  struct Case {
    std::string drive;
    std::vector<std::string> path;
    std::string expected;
  };
  // Expected lengths count the leading slash and the separators: 1 + 2046 + 1 + 2047 = 4095 still
  // fits, one more byte does not. The name with a NUL needs the explicit length 3, since a plain
  // literal would end at "a".
  const Case cases[] = {
      {"c", {}, "/"},
      {"C", {"home", ".", "u"}, "/home/u"},
      {"d", {"x"}, base_ + "/media/u/A/x"},
      {"", {}, "error: Bad drive"},
      {"CD", {}, "error: Bad drive"},
      {"1", {}, "error: Bad drive"},
      {"\xC3\xA9", {}, "error: Bad drive"},
      {"Q", {}, "error: The system cannot find the drive specified (Q:)."},
      {"q", {}, "error: The system cannot find the drive specified (Q:)."},
      {"C", {"a", ""}, "error: Invalid name: "},
      {"C", {".."}, "error: Invalid name: .."},
      {"C", {"a/b"}, "error: Invalid name: a/b"},
      {"C", {std::string("a\0b", 3)}, "error: Invalid name: " + std::string("a\0b", 3)},
      // PATH_MAX (4096) counts the closing NUL: 4095 bytes is the longest path
      {"C", {std::string(4094, 'a')}, "/" + std::string(4094, 'a')},
      {"C", {std::string(4095, 'a')}, "error: The path is too long for the system"},
      {"C",
       {std::string(2046, 'a'), std::string(2047, 'b')},
       "/" + std::string(2046, 'a') + "/" + std::string(2047, 'b')},
      {"C", {std::string(2047, 'a'), std::string(2047, 'b')}, "error: The path is too long for the system"},
  };
  for (const auto& c : cases) {
    auto r = state.resolve_drive_path(c.drive, c.path);
    EXPECT_EQ(r ? *r : "error: " + r.message(), c.expected) << c.drive;
  }
}

TEST_F(FakeLayout, AMillionSegmentsAreRefusedAtOnce) {
  // Each segment used to copy the whole path built so far.
  DriveState state(sources());
  std::vector<std::string> segments(1000000, "abc");
  auto r = state.resolve_drive_path("C", segments);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "The path is too long for the system");
  // The limit applies to the resulting path and not to the number of segments.
  segments.assign(1000000, ".");  // "." adds nothing: still the root
  EXPECT_EQ(*state.resolve_drive_path("C", segments), "/");
}

TEST_F(FakeLayout, LocateByLongestWholeComponentRoot) {
  DriveState state(sources());
  struct Case {
    std::string path;
    std::string drive;
    std::vector<std::string> segments;
  };
  // The USB/notes folder doesn't exist, yet "notes/../a.txt" must still come down to "a.txt".
  // Going up from "/" stays at "/".
  const Case cases[] = {
      {base_ + "/media/u/A/x", "D", {"x"}},
      {base_ + "/media/u/AB/x", "E", {"x"}},  // /media/u/A is no prefix of /media/u/AB
      {base_ + "/media/u/USB/notes/../a.txt", "F", {"a.txt"}},
      {base_ + "/media/u/USB//./b", "F", {"b"}},
      {"/", "C", {}},
      {"/home/u", "C", {"home", "u"}},
      {"/..", "C", {}},
  };
  for (const auto& c : cases) {
    auto r = state.locate_on_drive(c.path);
    ASSERT_TRUE(r.ok()) << c.path << ": " << r.message();
    EXPECT_EQ(r->drive, c.drive) << c.path;
    EXPECT_EQ(r->path, c.segments) << c.path;
  }
  EXPECT_EQ(state.locate_on_drive("rel/path").message(), "rel/path is not on a known drive.");
  // resolve and locate are inverse for every drive
  for (const auto& d : state.build_drive_table()) {
    auto path = state.resolve_drive_path(d.id, {"x", "y"});
    ASSERT_TRUE(path.ok());
    auto back = state.locate_on_drive(*path);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->drive, d.id);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(back->path, (std::vector<std::string>{"x", "y"}));
  }
}

TEST(ShareText, Forms) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"\\\\server\\share", "\\\\server\\share"},
      {"//server/share/deeper", "\\\\server\\share"},
      {"\\\\?\\UNC\\server\\share", "\\\\server\\share"},
      {"\\\\server", std::nullopt},
      {"\\\\?\\C:\\x", std::nullopt},
      {"\\\\.\\pipe\\x", std::nullopt},
      {"C:\\x", std::nullopt},
      {"\\\\\\\\server\\\\share", "\\\\server\\share"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(tv::parse_share_path(text), expected) << text;
}
