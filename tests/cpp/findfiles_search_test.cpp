// The single-threaded name and content search.
#include <sys/stat.h>
#include <unistd.h>

#include "findfiles/name_search.hpp"
#include "bridge/command_table.hpp"
#include "fstree_fixture.hpp"
#include "startup/command_families.hpp"

namespace {

using fstree_test::RecordingSink;
namespace fs = std::filesystem;

class NameSearch : public fstree_test::TempTree {
 protected:
  // Without a needle only names are tested. The progress channel writes to sink_, so a test can
  // look at the messages after the run.
  tv::SearchRequest request(const std::string& pattern, std::optional<std::string> needle = std::nullopt) {
    tv::SearchRequest r;
    r.drive = "C";
    r.path = seg();
    r.pattern = pattern;
    r.needle = std::move(needle);
    r.op = 3;
    r.progress = tv::Channel(sink_);
    return r;
  }
  void put(const std::string& rel, const std::string& bytes = "some text\n") {
    fs::create_directories(fs::path(at(rel)).parent_path());
    write(at(rel), bytes);
  }
  // Hits as "path below the temporary folder" plus "/" for folders.
  std::vector<std::string> run(const tv::SearchRequest& r) {
    auto res = tv::fs_search(st_, r);
    EXPECT_TRUE(res.ok());
    // The search must take its operation out of the shared state again, whatever it found; an
    // entry left here would outlive the call.
    EXPECT_EQ(st_.ops.size(), 0u);
    std::vector<std::string> out;
    if (!res.ok()) return out;
    for (const auto& h : *res) {
      std::string p;
      // Hits carry full segments from the drive root, so the segments of the temporary folder are
      // skipped before the rest is joined.
      for (std::size_t i = seg().size(); i < h.path.size(); ++i) p += (p.empty() ? "" : "/") + h.path[i];
      out.push_back(p + (h.is_dir ? "/" : ""));
    }
    return out;
  }
  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
};

using Hits = std::vector<std::string>;

TEST_F(NameSearch, LastNamedSubfolderFirst) {
  put("a/x.txt");
  put("b/y.txt");
  put("c.txt");
  // The files of a folder come before those of its subfolders, and b is walked before a although
  // it sorts after it.
  EXPECT_EQ(run(request("*.txt")), (Hits{"c.txt", "b/y.txt", "a/x.txt"}));
  auto first = sink_->messages().front();
  EXPECT_EQ(first["dir"], seg());
  // The first message is sent for the start folder before anything in it has been counted.
  EXPECT_EQ(first["hits"], 0);
}

TEST_F(NameSearch, EveryNameWithoutANeedleLinksAreNotFolders) {
  put("d/f.txt");
  fs::create_directory_symlink(at("d"), at("e-link"));
  // The link to a folder is a hit of its own, without the slash, and is not entered: otherwise
  // e-link/f.txt would be listed too.
  EXPECT_EQ(run(request("")), (Hits{"d/", "e-link", "d/f.txt"}));
  auto r = request("*.txt");
  // The rule covers links met during the walk. A start folder that is itself a link is searched,
  // and its hits keep the link's name.
  r.path = seg("e-link");
  EXPECT_EQ(run(r), (Hits{"e-link/f.txt"}));
}

TEST_F(NameSearch, NeedleReadsOnlyRegularFilesUpToTheLimit) {
  put("hit.txt", "Some TEXT here\n");
  put("miss.txt", "nothing\n");
  ASSERT_EQ(::mkfifo(at("pipe.txt").c_str(), 0600), 0);
  fs::create_symlink(at("hit.txt"), at("link.txt"));
  // One byte under 8 MiB (8388608). Overwriting the first four letters keeps the length, so
  // under.txt is searched, while exact.txt, one byte longer, is left out although it holds the
  // needle too.
  std::string big(8388607, 'a');
  big.replace(0, 4, "text");
  put("under.txt", big);
  put("exact.txt", big + "a");
  // Fails on both sides: the folder's name fits the pattern but a folder has no contents to
  // search, and the inner file holds the needle but its name does not fit.
  put("folder.txt/inner.md", "text");
  EXPECT_EQ(run(request("*.txt", "tExt")), (Hits{"hit.txt", "under.txt"}));
}

TEST_F(NameSearch, StopsAtThreeThousandHits) {
  fs::create_directories(at("m"));
  for (int i = 0; i < 5000; ++i) write(at("m/" + std::to_string(i)), "");
  EXPECT_EQ(run(request("*")).size(), 3000u);
}

TEST_F(NameSearch, ProgressForTheFirstAndEverySixteenthFolder) {
  // With the start folder that makes 21 folders. Messages come at numbers 1 and 17; the next would
  // be due at 33.
  for (int i = 0; i < 20; ++i) fs::create_directories(at("f" + std::to_string(100 + i)));
  run(request("*"));
  EXPECT_EQ(sink_->messages().size(), 2u);  // folders 1 and 17 of 21
}

TEST_F(NameSearch, PseudoFileSystemsAndBadNames) {
  auto r = request("*");
  r.path = {"proc"};
  // A pseudo file system gives an empty list, not an error.
  auto res = tv::fs_search(st_, r);
  ASSERT_TRUE(res.ok());
  EXPECT_TRUE(res->empty());
  put("ok.txt");
  put("bad\xFF.txt");
  // A name that is not UTF-8 is answered in the text the back end reads back
  // to the same bytes.
  const std::string bad =
      "bad\xEF\xBF\xBD"
      "FF.txt";
  // The byte FF is answered as the replacement character followed by its two hex digits, so the
  // name stays valid UTF-8 and the JSON dump below can be made.
  EXPECT_EQ(run(request("*")), (Hits{bad, "ok.txt"}));
  EXPECT_EQ(tv::to_json(*tv::fs_search(st_, request("*"))).dump(),
            tv::Json::array(
                {tv::Json{{"path", seg(bad)}, {"isDir", false}}, tv::Json{{"path", seg("ok.txt")}, {"isDir", false}}})
                .dump());
  // The way back: the answered text must resolve to the real name with the raw byte, or the page
  // could not open its own hit.
  auto real = st_.drives.resolve_drive_path("C", seg(bad));
  ASSERT_TRUE(real.ok());
  EXPECT_EQ(*real, at("bad\xFF.txt"));
}

}  // namespace

namespace {

// Both commands sit in the table and read their documented keys; a missing
// needle and a null needle mean the same.
TEST_F(NameSearch, CommandsThroughTheTable) {
  put("a.txt", "Hello");
  put("b.txt", "other");
  tv::CommandTable table = tv::build_command_table();
  // Takes args by value, so the keys filled in here do not leak into the caller's object and base
  // can be reused between calls. The channel factory stands in for the page's channel, and the
  // progress is not looked at.
  auto call = [&](const std::string& name, tv::Json args) {
    const tv::CommandEntry* entry = table.find(name);
    EXPECT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->mode, tv::Mode::pooled);
    args["drive"] = "C";
    args["path"] = seg();
    args["op"] = 4;
    args["progress"] = tv::Json{{"__channel", 1}};
    tv::Args a = tv::Args::named(name, args);
    a.set_channel_factory([](std::uint32_t) { return tv::Channel(); });
    auto res = entry->handler(a, st_);
    EXPECT_TRUE(res.ok()) << (res.ok() ? "" : res.message());
    return std::get<tv::Json>(res->body);
  };
  tv::Json base{{"filters", "*.txt"}, {"exclude", ""}, {"subfolders", true}, {"gitignore", false}};
  EXPECT_EQ(call("fs_find_candidates", base)["files"].size(), 2u);
  // An explicit null must act like the absent key above and list both files, not search for some
  // text.
  base["needle"] = nullptr;
  EXPECT_EQ(call("fs_find_candidates", base)["files"].size(), 2u);
  base["needle"] = "hello";
  EXPECT_EQ(call("fs_find_candidates", base)["files"], tv::Json::array({seg("a.txt")}));
  EXPECT_EQ(call("fs_search", tv::Json{{"pattern", "*.txt"}, {"needle", "HELLO"}}),
            tv::Json::array({tv::Json{{"path", seg("a.txt")}, {"isDir", false}}}));
  EXPECT_EQ(call("fs_search", tv::Json{{"pattern", "b*"}}).size(), 1u);
}

// A search that goes on: the walk resumes after a path (whole folders
// before it are left alone), keeps at most the asked number of files, tests
// the needle's case when asked, and says where each binary file stands
// among the listed ones.
TEST_F(NameSearch, ResumesAfterAPathWithACapAndTheNeedlesCase) {
  put("a/1.txt", "Key");
  put("a/2.txt", "key");
  put("b/1.txt", "Key");
  // The length of 4 keeps the trailing zero byte, which makes this file binary although it begins
  // with the needle.
  put("b/2.bin", std::string("Key\0", 4));
  put("b/3.txt", "Key");
  put("c/1.txt", "KEY");
  tv::CommandTable table = tv::build_command_table();
  // The keys set here overwrite the caller's, so each call passes only what it varies: needle,
  // caseSensitive, cap and after.
  auto call = [&](tv::Json args) {
    const tv::CommandEntry* entry = table.find("fs_find_candidates");
    args["drive"] = "C";
    args["path"] = seg();
    args["op"] = 5;
    args["progress"] = tv::Json{{"__channel", 1}};
    args["filters"] = "*";
    args["exclude"] = "";
    args["subfolders"] = true;
    args["gitignore"] = false;
    tv::Args a = tv::Args::named("fs_find_candidates", args);
    a.set_channel_factory([](std::uint32_t) { return tv::Channel(); });
    auto res = entry->handler(a, st_);
    EXPECT_TRUE(res.ok()) << (res.ok() ? "" : res.message());
    return std::get<tv::Json>(res->body);
  };
  const std::size_t root = seg().size();
  auto names = [root](const tv::Json& r) {
    std::vector<std::string> out;
    for (const auto& f : r["files"]) {
      std::string joined;
      for (std::size_t i = root; i < f.size(); ++i) joined += (joined.empty() ? "" : "/") + f[i].get<std::string>();
      out.push_back(joined);
    }
    return out;
  };
  tv::Json all = call({{"needle", "Key"}, {"caseSensitive", true}});
  EXPECT_EQ(names(all), (std::vector<std::string>{"a/1.txt", "b/1.txt", "b/3.txt"}));
  // The number is a position in files, not in the folder: a/1.txt and b/1.txt are listed before
  // b/2.bin, hence 2. The a/2.txt passed over for its case does not count.
  EXPECT_EQ(all["binaryAt"], tv::Json::array({2}));
  EXPECT_EQ(names(call({{"needle", "Key"}})),
            (std::vector<std::string>{"a/1.txt", "a/2.txt", "b/1.txt", "b/3.txt", "c/1.txt"}));

  // The cap is reached at a/2.txt with matches still to come, so the answer is truncated. The
  // binary file lies beyond the cut and is not counted yet.
  tv::Json first = call({{"needle", "key"}, {"cap", 2}});
  EXPECT_EQ(names(first), (std::vector<std::string>{"a/1.txt", "a/2.txt"}));
  EXPECT_TRUE(first["truncated"].get<bool>());
  EXPECT_EQ(first["skippedBinary"], 0);
  // The path in after is relative to the searched folder and is itself left out. Positions start
  // anew with each answer: only b/1.txt stands before the binary file here, hence 1.
  tv::Json second = call({{"needle", "key"}, {"cap", 2}, {"after", "a/2.txt"}});
  EXPECT_EQ(names(second), (std::vector<std::string>{"b/1.txt", "b/3.txt"}));
  EXPECT_EQ(second["binaryAt"], tv::Json::array({1}));
  // The binary file lies before the resume point, so it is not counted a second time. One file is
  // left, fewer than the cap, and the answer is no longer truncated.
  tv::Json last = call({{"needle", "key"}, {"cap", 2}, {"after", "b/3.txt"}});
  EXPECT_EQ(names(last), (std::vector<std::string>{"c/1.txt"}));
  EXPECT_FALSE(last["truncated"].get<bool>());
  EXPECT_EQ(last["skippedBinary"], 0);
}

}  // namespace
