// The candidate walk over real temporary trees: filters, exclusion, depth,
// links, special files, the size and binary tests, the needle, the cap,
// cancel, progress and the order of the answer.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "findfiles/find_candidates.hpp"
#include "findfiles/found_lines.hpp"
#include "fstree_fixture.hpp"

namespace {

using fstree_test::RecordingSink;
namespace fs = std::filesystem;

class FindCandidates : public fstree_test::TempTree {
 protected:
  tv::FindCandidatesRequest request(const std::string& rel = "") {
    tv::FindCandidatesRequest r;
    r.drive = "C";
    r.path = seg(rel);
    r.filters = "*";
    r.exclude = "";
    r.subfolders = true;
    r.gitignore = false;
    r.op = 7;
    r.progress = tv::Channel(sink_);
    return r;
  }
  void put(const std::string& rel, const std::string& bytes = "text\n") {
    fs::create_directories(fs::path(at(rel)).parent_path());
    write(at(rel), bytes);
  }
  // The answer's files as paths below the temporary folder.
  std::vector<std::string> rels(const tv::FindCandidatesResult& r) const {
    std::vector<std::string> out;
    std::size_t skip = seg().size();
    for (const auto& f : r.files) {
      std::string p;
      for (std::size_t i = skip; i < f.size(); ++i) p += (p.empty() ? "" : "/") + f[i];
      out.push_back(p);
    }
    return out;
  }
  tv::FindCandidatesResult run(const tv::FindCandidatesRequest& r) {
    auto res = tv::fs_find_candidates(st_, r);
    EXPECT_TRUE(res.ok()) << (res.ok() ? "" : res.message());
    EXPECT_EQ(st_.ops.size(), 0u);  // the flag is dropped
    return res.ok() ? *res : tv::FindCandidatesResult{};
  }
  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
};

using Files = std::vector<std::string>;

TEST_F(FindCandidates, FiltersExcludeAndDepth) {
  put("README.TXT");
  put("*a.txt");
  put("notes.md");
  put(".hidden.txt");
  put("sub/deep.txt");
  put("node_modules/pkg/index.txt");
  put("sub/node_modules/x.txt");
  put("sub/.git/config.txt");
  put(".git", "a file named .git\n");

  auto r = request();
  r.filters = "*.txt";
  EXPECT_EQ(rels(run(r)), (Files{"*a.txt", ".hidden.txt", "node_modules/pkg/index.txt", "README.TXT",
                                 "sub/.git/config.txt", "sub/deep.txt", "sub/node_modules/x.txt"}));

  r.exclude = "node_modules;.git";
  auto res = run(r);
  EXPECT_EQ(rels(res), (Files{"*a.txt", ".hidden.txt", "README.TXT", "sub/deep.txt"}));
  EXPECT_EQ(res.scanned, 4u);  // excluded folders are never entered

  r.filters = "";  // every name, the file named .git too unless excluded
  EXPECT_EQ(rels(run(r)), (Files{"*a.txt", ".hidden.txt", "notes.md", "README.TXT", "sub/deep.txt"}));

  r.exclude = " ;,;\t";
  r.filters = ";;";
  EXPECT_EQ(run(r).files.size(), 9u);

  r.subfolders = false;
  r.filters = "*.txt";
  EXPECT_EQ(rels(run(r)), (Files{"*a.txt", ".hidden.txt", "README.TXT"}));
}

TEST_F(FindCandidates, LinksAndSpecialFilesAreNeverCandidates) {
  put("real/a.txt");
  fs::create_symlink(at("real/a.txt"), at("link.txt"));
  fs::create_directory_symlink(at("real"), at("linkdir"));
  fs::create_symlink("/proc", at("proc-link"));
  ASSERT_EQ(::mkfifo(at("pipe.txt").c_str(), 0600), 0);
  fs::create_symlink(at("pipe.txt"), at("pipe-link.txt"));
  for (auto needle : {std::optional<std::string>(), std::optional<std::string>("text")}) {
    auto r = request();
    r.needle = needle;
    auto res = run(r);
    EXPECT_EQ(rels(res), (Files{"real/a.txt"}));
    EXPECT_EQ(res.scanned, 1u);
    EXPECT_EQ(res.unreadable, 0u);
  }
  // The chosen folder itself may be a link; only links below it are not followed.
  auto r = request("linkdir");
  EXPECT_EQ(rels(run(r)), (Files{"linkdir/a.txt"}));
}

TEST_F(FindCandidates, OpenGuardRefusesWhatIsNotARegularFile) {
  // The entry's type said "file" but the name now holds a FIFO or a link:
  // the open never blocks and the descriptor's own type decides.
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  put("target.txt");
  fs::create_symlink(at("target.txt"), at("link"));
  int dir = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  for (std::optional<std::string> needle : {std::optional<std::string>(), std::optional<std::string>("x")}) {
    std::optional<std::string> low = needle;
    EXPECT_EQ(tv::check_candidate_file(dir, "fifo", 0, needle, low), tv::CandidateClass::unreadable);
    EXPECT_EQ(tv::check_candidate_file(dir, "link", 0, needle, low), tv::CandidateClass::unreadable);
    EXPECT_EQ(tv::check_candidate_file(dir, "gone", 0, needle, low), tv::CandidateClass::unreadable);
  }
  ::close(dir);
}

TEST_F(FindCandidates, PseudoFileSystemsAreNotEntered) {
  auto r = request();
  r.path = {"proc"};
  r.needle = "x";
  auto res = run(r);
  EXPECT_TRUE(res.files.empty());
  EXPECT_EQ(res.scanned, 0u);
  r.path = {"sys"};
  EXPECT_EQ(run(r).scanned, 0u);

  // A proc mounted inside the searched tree (where this process may mount).
  put("plain.txt");
  fs::create_directories(at("mnt/proc"));
  if (::mount("proc", at("mnt/proc").c_str(), "proc", 0, nullptr) != 0) {
    GTEST_SKIP() << "cannot mount proc here";
  }
  r = request();
  r.needle = "text";
  res = run(r);
  ::umount2(at("mnt/proc").c_str(), MNT_DETACH);
  EXPECT_EQ(rels(res), (Files{"plain.txt"}));
  EXPECT_EQ(res.scanned, 1u);
}

TEST_F(FindCandidates, WholeFileSystemWalkFinishes) {
  // From the root, past /proc, /sys and /dev, with a needle so that every
  // name match would be opened.
  auto r = request();
  r.path = {};
  r.filters = "*.torvane-no-such-extension";
  r.needle = "x";
  auto res = run(r);
  EXPECT_TRUE(res.files.empty());
  EXPECT_FALSE(res.truncated);
}

TEST_F(FindCandidates, SizeLimitIsInclusive) {
  std::string exact(8388608, 'a');
  exact.replace(exact.size() - 6, 6, "needle");
  put("exact.txt", exact);
  put("over.txt", exact + "b");
  for (auto needle : {std::optional<std::string>(), std::optional<std::string>("NEEDLE")}) {
    auto r = request();
    r.needle = needle;
    auto res = run(r);
    EXPECT_EQ(rels(res), (Files{"exact.txt"}));
    EXPECT_EQ(res.skipped_large, 1u);
  }
}

TEST_F(FindCandidates, BinarySniffAndUtf16) {
  std::string utf16("\xFF\xFE", 2);
  for (char c : std::string("Hello Needle")) utf16 += std::string{c, '\0'};
  put("bom16.txt", utf16);
  put("nobom16.txt", utf16.substr(2));
  put("zero.bin", std::string(1, '\0'));
  put("late-zero.txt", std::string(9000, 'a') + std::string(1, '\0') + "needle");
  put("empty.txt", "");
  for (auto needle : {std::optional<std::string>(), std::optional<std::string>("needle")}) {
    auto r = request();
    r.needle = needle;
    auto res = run(r);
    EXPECT_EQ(res.skipped_binary, 2u);
    if (needle) EXPECT_EQ(rels(res), (Files{"bom16.txt", "late-zero.txt"}));
    else EXPECT_EQ(rels(res), (Files{"bom16.txt", "empty.txt", "late-zero.txt"}));
  }
}

TEST_F(FindCandidates, NeedleIgnoresCaseWithFullMapping) {
  put("caps.txt", "THE WORD HELLO\n");
  put("other.txt", "nothing here\n");
  put("turkish.txt", "\xC4\xB0STANBUL\n");      // İSTANBUL
  put("latin1.txt", "caf\xC9\n");               // CAFÉ in windows-1252
  put("kelvin.txt", "300 \xE2\x84\xAA\n");      // the Kelvin sign lower-cases to k
  put("not-kelvin.txt", "\xFF\xE2\x84\xAA\n");  // the same bytes in windows-1252: no k
  put("long.txt", std::string(100, '-') + "Mixed.CASE_Word" + std::string(100, '-'));
  struct Case {
    std::string needle;
    Files want;
  };
  const std::vector<Case> cases = {
      {"Hello", {"caps.txt"}},
      {"HELLO", {"caps.txt"}},
      {"hello", {"caps.txt"}},
      {"300 k", {"kelvin.txt"}},
      {"mixed.case_word", {"long.txt"}},
      {"MIXED.CASE-WORD", {}},
      {"i\xCC\x87stanbul", {"turkish.txt"}},
      {"caf\xC3\xA9", {"latin1.txt"}},
      {"", {"caps.txt", "kelvin.txt", "latin1.txt", "long.txt", "not-kelvin.txt", "other.txt", "turkish.txt"}},
  };
  for (const auto& c : cases) {
    auto r = request();
    r.needle = c.needle;
    EXPECT_EQ(rels(run(r)), c.want) << c.needle;
  }
}

TEST_F(FindCandidates, CapAtFiveThousand) {
  fs::create_directories(at("many/a"));
  fs::create_directories(at("many/b"));
  for (int i = 0; i < 6000; ++i) write(at(std::string(i % 2 ? "many/a/" : "many/b/") + std::to_string(i)), "x");
  auto r = request("many");
  auto res = run(r);
  EXPECT_EQ(res.files.size(), 5000u);
  EXPECT_TRUE(res.truncated);
  std::set<std::vector<std::string>> unique(res.files.begin(), res.files.end());
  EXPECT_EQ(unique.size(), 5000u);
  EXPECT_TRUE(std::is_sorted(res.files.begin(), res.files.end()));
}

// The cap keeps the first files of the answer's order, not the first that
// some thread reached: runs over the same tree agree on the files and on
// the counts, which cover the same part of the tree.
TEST_F(FindCandidates, CapKeepsTheSameFilesEveryRun) {
  // Six folders of 1,000 matching files, binary files and files without the
  // needle among them; the first 5,000 in order end inside "f4".
  for (int d = 0; d < 6; ++d) {
    for (int i = 0; i < 1000; ++i) put("t/f" + std::to_string(d) + "/" + std::to_string(10000 + i), "the needle\n");
    for (int i = 0; i < 40; ++i) put("t/f" + std::to_string(d) + "/b" + std::to_string(i), std::string("bin\0ary", 7));
    for (int i = 0; i < 40; ++i) put("t/f" + std::to_string(d) + "/n" + std::to_string(i), "other\n");
  }
  auto r = request("t");
  r.needle = "NEEDLE";
  auto first = run(r);
  ASSERT_EQ(first.files.size(), 5000u);
  EXPECT_TRUE(first.truncated);
  EXPECT_EQ(rels(first).front(), "t/f0/10000");
  EXPECT_EQ(rels(first).back(), "t/f4/10999");
  // f0..f3 whole, then f4's matching files ("b" and "n" sort after digits).
  EXPECT_EQ(first.skipped_binary, 4u * 40);
  EXPECT_EQ(first.scanned, 4u * 1080 + 1000);
  for (int run_no = 0; run_no < 3; ++run_no) {
    auto again = run(r);
    EXPECT_EQ(again.files, first.files);
    EXPECT_EQ(again.scanned, first.scanned);
    EXPECT_EQ(again.skipped_binary, first.skipped_binary);
    EXPECT_TRUE(again.truncated);
  }
}

// Exactly the cap matches and nothing after them: nothing was cut.
TEST_F(FindCandidates, CapReachedWithNothingLeftOver) {
  for (int i = 0; i < 5000; ++i) put("e/" + std::to_string(i / 500) + "/" + std::to_string(i), "x");
  auto res = run(request("e"));
  EXPECT_EQ(res.files.size(), 5000u);
  EXPECT_FALSE(res.truncated);
  EXPECT_EQ(res.scanned, 5000u);
}

class CancelAfter : public tv::ChannelSink {
 public:
  CancelAfter(tv::CancelFlag flag, std::uint64_t hits) : flag_(std::move(flag)), hits_(hits) {}
  void send(const tv::Json& m) override {
    if (m["hits"].get<std::uint64_t>() >= hits_) flag_->store(true);
  }

 private:
  tv::CancelFlag flag_;
  std::uint64_t hits_;
};

TEST_F(FindCandidates, CancelAnswersWhatWasGathered) {
  for (int i = 0; i < 3000; ++i) put("t/" + std::to_string(i / 100) + "/" + std::to_string(i), "x");
  auto r = request("t");
  r.progress = tv::Channel(std::make_shared<CancelAfter>(st_.ops.op_cancel_flag(r.op), 100));
  auto res = run(r);
  EXPECT_FALSE(res.truncated);
  EXPECT_GE(res.files.size(), 100u);
  EXPECT_LT(res.files.size(), 3000u);
  EXPECT_TRUE(std::is_sorted(res.files.begin(), res.files.end()));

  // A cancel that came before the body started.
  st_.ops.op_cancel_flag(9)->store(true);
  r = request("t");
  r.op = 9;
  res = run(r);
  EXPECT_TRUE(res.files.empty());
  EXPECT_FALSE(res.truncated);
}

TEST_F(FindCandidates, ProgressEverySixtyFourthNameMatch) {
  for (int i = 0; i < 63; ++i) put("p/" + std::to_string(i) + ".txt");
  auto r = request("p");
  run(r);
  EXPECT_TRUE(sink_->messages().empty());
  for (int i = 63; i < 200; ++i) put("p/" + std::to_string(i) + ".txt");
  put("p/other.md");
  r.filters = "*.txt";
  run(r);
  std::vector<std::uint64_t> scanned;
  for (const auto& m : sink_->messages()) {
    EXPECT_EQ(m.begin().key(), "scanned");
    scanned.push_back(m["scanned"].get<std::uint64_t>());
  }
  std::sort(scanned.begin(), scanned.end());
  EXPECT_EQ(scanned, (std::vector<std::uint64_t>{64, 128, 192}));
}

TEST_F(FindCandidates, SortIgnoresCaseSegmentBySegment) {
  put("b.txt");
  put("A.txt");
  put("a/z.txt");
  put("a.b/c.txt");
  put("\xC3\x89t\xC3\xA9.txt");  // Été
  auto res = run(request());
  // "a" < "a.b" < "a.txt" < "b.txt" < "été.txt" by lower-cased code points.
  EXPECT_EQ(rels(res), (Files{"a/z.txt", "a.b/c.txt", "A.txt", "b.txt", "\xC3\x89t\xC3\xA9.txt"}));
  EXPECT_EQ(res.files[0].front(), seg().front());  // full segments from the drive root
}

// A name that is not UTF-8 is offered in the text the back end reads back
// to the same bytes, so find in files can read and replace in it.
TEST_F(FindCandidates, NamesThatAreNotUtf8AreOfferedAsText) {
  put("good.txt");
  put("bad\xFF.txt");
  put("dir\xFE/inner.txt");
  auto res = run(request());
  const std::string mark = "\xEF\xBF\xBD";
  EXPECT_EQ(rels(res), (Files{"bad" + mark + "FF.txt", "dir" + mark + "FE/inner.txt", "good.txt"}));
  EXPECT_EQ(res.scanned, 3u);
  EXPECT_EQ(res.unreadable, 0u);
  for (const auto& file : res.files) {
    auto real = st_.drives.resolve_drive_path("C", file);
    ASSERT_TRUE(real.ok());
    EXPECT_TRUE(std::filesystem::exists(*real)) << *real;
  }
}

TEST_F(FindCandidates, UnresolvedFolderIsTheResolversSentence) {
  auto r = request();
  r.drive = "Q";
  auto res = tv::fs_find_candidates(st_, r);
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.message(), st_.drives.resolve_drive_path("Q", seg()).message());
  EXPECT_EQ(st_.ops.size(), 0u);
  // A folder that is not there walks nothing.
  EXPECT_TRUE(run(request("missing")).files.empty());
}

TEST_F(FindCandidates, AnswerShape) {
  put("x.txt");
  auto j = tv::to_json(run(request()));
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"files", "scanned", "skippedBinary", "skippedLarge", "unreadable",
                                            "truncated", "lines", "binaryAt", "largeAt", "unreadableAt"}));
}

// The lines handed over with a match are numbered as the page numbers them
// and picked only where that is sure to cover every match the page finds;
// elsewhere the page reads the file itself (null).
TEST(FoundLines, PickedWhereThePageWouldMatch) {
  using Lines = std::vector<std::pair<std::uint64_t, std::string>>;
  struct Case {
    const char* what;
    std::string bytes;
    std::string needle;  // lower-cased
    std::optional<Lines> want;
  };
  const std::vector<Case> cases = {
      {"LF, CRLF and a lone CR each end one line", "a Key\r\nno\rkey b\nx\nKEY", "key",
       Lines{{1, "a Key"}, {3, "key b"}, {5, "KEY"}}},
      {"a mark is not part of line 1", "\xEF\xBB\xBFkey\n", "key", Lines{{1, "key"}}},
      {"two marks: the page's decoder takes both", "\xEF\xBB\xBF\xEF\xBB\xBFkey", "key", std::nullopt},
      {"windows-1252 bytes", "caf\xE9 key\n", "key", std::nullopt},
      {"a zero byte after the sniff window", std::string(9000, 'a') + std::string(1, '\0') + "key", "key",
       std::nullopt},
      {"a needle that is not ASCII", "\xC3\xA9t\xC3\xA9\n", "\xC3\xA9t\xC3\xA9", std::nullopt},
      {"a needle with a line end", "a\nb\n", "a\nb", std::nullopt},
      {"UTF-8 text around an ASCII needle", "\xC3\xA9KEY\xC3\xA9\n", "key", Lines{{1, "\xC3\xA9KEY\xC3\xA9"}}},
      {"an empty last line", "x\n\n", "x", Lines{{1, "x"}}},
      {"too many picked bytes", std::string(70000, 'k'), "k", std::nullopt},
  };
  for (const auto& c : cases) {
    tv::FoundLines got = tv::pick_lines(c.bytes, c.needle);
    std::optional<Lines> flat;
    if (got) {
      flat.emplace();
      for (const auto& l : *got) flat->emplace_back(l.line, l.text);
    }
    EXPECT_EQ(flat, c.want) << c.what;
  }
}

}  // namespace
