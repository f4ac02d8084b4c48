// The workspace index walk over real temporary trees: what counts as a file
// or a folder to enter, the level at which the walk ends, depth, folders
// that cannot be listed, cancel, and the batches' JSON.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "findfiles/index_walk.hpp"
#include "fstree_fixture.hpp"

namespace {

namespace fs = std::filesystem;

class IndexWalk : public fstree_test::TempTree {
 protected:
  void put(const std::string& rel) {
    fs::create_directories(fs::path(at(rel)).parent_path());
    write(at(rel), "x");
  }
  // Runs the walk and answers every listed file as "folder/…/name" and
  // every folder that could not be listed as "folder/!", rebuilt from the
  // ids the way the page does it.
  std::set<std::string> walk(tv::IndexWalkOptions options = {}) {
    if (options.skip.empty()) options.skip = {"node_modules", ".git", "build"};
    std::map<std::uint64_t, std::string> where{{0, ""}};
    std::vector<tv::IndexListing> all;
    std::mutex m;
    count_ = tv::walk_index(dir_, options, [&](std::vector<tv::IndexListing>&& batch) {
      std::lock_guard<std::mutex> g(m);
      EXPECT_FALSE(batch.empty());
      for (auto& l : batch) all.push_back(std::move(l));
    });
    // Parents are always listed before their children.
    std::set<std::string> out;
    for (const auto& l : all) {
      EXPECT_TRUE(where.count(l.id)) << l.id;
      const std::string& base = where[l.id];
      if (!l.ok) out.insert(base + "!");
      for (const auto& f : l.files) out.insert(base + f);
      for (const auto& [id, name] : l.folders) {
        EXPECT_FALSE(where.count(id)) << "id " << id << " given twice";
        where[id] = base + name + "/";
      }
    }
    return out;
  }
  tv::IndexWalkCount count_;
};

using Names = std::set<std::string>;

TEST_F(IndexWalk, FilesFoldersAndLinks) {
  put("a.txt");
  put(".hidden-file");
  put("src/main.c");
  put(".config/settings");           // a folder starting with "." is not entered
  put("Node_Modules/pkg/index.js");  // nor one of the skipped names, in any case
  put("BUILD/out.o");
  put("builds/keep.o");
  fs::create_symlink("src", at("src-link"));         // a link to a folder: nothing
  fs::create_symlink("a.txt", at("a-link"));         // a link to a file: a file
  fs::create_symlink("nowhere", at("broken"));       // a broken link: a file
  fs::create_symlink(".", at("src/loop"));           // a loop is never entered
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);  // anything else: a file
  EXPECT_EQ(walk(), (Names{"a.txt", ".hidden-file", "src/main.c", "builds/keep.o", "a-link", "broken", "pipe"}));
  EXPECT_EQ(count_.files, 7u);
}

TEST_F(IndexWalk, EndsAfterTheLevelThatFillsTheIndex) {
  put("one");
  put("two");
  put("d1/three");
  put("d2/four");
  put("d1/deep/five");
  struct Case {
    std::size_t max;
    Names want;
  } cases[] = {
      {2, {"one", "two"}},
      {3, {"one", "two", "d1/three", "d2/four"}},  // the whole second level
      {4, {"one", "two", "d1/three", "d2/four"}},
      {5, {"one", "two", "d1/three", "d2/four", "d1/deep/five"}},
      {100, {"one", "two", "d1/three", "d2/four", "d1/deep/five"}},
  };
  for (const auto& c : cases) {
    tv::IndexWalkOptions o;
    o.max_files = c.max;
    EXPECT_EQ(walk(o), c.want) << c.max;
  }
}

TEST_F(IndexWalk, DepthUnreadableFoldersAndCancel) {
  put("top");
  put("d/mid");
  put("d/e/low");
  tv::IndexWalkOptions o;
  o.max_depth = 1;
  EXPECT_EQ(walk(o), (Names{"top", "d/mid"}));

  fs::create_directories(at("locked"));
  ::chmod(at("locked").c_str(), 0);
  if (::geteuid() != 0) {
    EXPECT_EQ(walk(), (Names{"top", "d/mid", "d/e/low", "locked/!"}));
  }
  ::chmod(at("locked").c_str(), 0700);

  tv::IndexWalkOptions stop;
  stop.cancel = std::make_shared<std::atomic<bool>>(true);
  EXPECT_EQ(walk(stop), Names{});
}

TEST_F(IndexWalk, ManyFoldersOnManyThreads) {
  Names want;
  for (int i = 0; i < 300; ++i) {
    std::string rel = "f" + std::to_string(i) + "/g/file" + std::to_string(i);
    put(rel);
    want.insert(rel);
  }
  tv::IndexWalkOptions o;
  o.threads = 6;
  o.batch_folders = 7;
  EXPECT_EQ(walk(o), want);
  EXPECT_EQ(count_.folders, 601u);
}

// The order the page's natural name comparison gives these names.
const std::vector<std::string> kNaturalOrder = {
    "-",          "0",       "00",      "000", "9lives", "_x",    "a",  "a b", "a-b",       "a.b",
    "a1",         "a01",     "a~b",     "ab",  "Ab1c",   "ab01c", "B",  "b",   "File1.txt", "file2.txt",
    "file10.txt", "v1.9.12", "v1.10.2", "x-2", "x-10",   "x_1",   "z9", "z09", "z009",      "~"};

TEST(NaturalSortKey, BytesSortAsThePageSortsNames) {
  std::vector<std::string> names(kNaturalOrder.rbegin(), kNaturalOrder.rend());
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return tv::natural_sort_key(a) < tv::natural_sort_key(b);
  });
  EXPECT_EQ(names, kNaturalOrder);
}

TEST_F(IndexWalk, AsciiListingsComeSorted) {
  for (const auto& n : kNaturalOrder) put("plain/" + n);
  put("mixed/b");
  put("mixed/\xC3\xA4");
  put("mixed/a");
  std::map<std::string, tv::IndexListing> by_name;
  std::map<std::uint64_t, std::string> names{{0, ""}};
  std::mutex m;
  tv::walk_index(dir_, {}, [&](std::vector<tv::IndexListing>&& batch) {
    std::lock_guard<std::mutex> g(m);
    for (auto& l : batch) {
      for (const auto& [id, name] : l.folders) names[id] = name;
      by_name[names[l.id]] = std::move(l);
    }
  });
  EXPECT_TRUE(by_name["plain"].sorted);
  EXPECT_EQ(by_name["plain"].files, kNaturalOrder);
  EXPECT_FALSE(by_name["mixed"].sorted);  // the page sorts names beyond ASCII itself
  EXPECT_TRUE(by_name[""].sorted);
  EXPECT_EQ(by_name[""].folders.size(), 2u);
  EXPECT_EQ(by_name[""].folders[0].second, "mixed");
}

TEST(IndexBatchJson, ListingsAndFailures) {
  std::vector<tv::IndexListing> batch(2);
  batch[0].id = 0;
  batch[0].ok = true;
  batch[0].files = {"a \"b\".txt"};
  batch[0].folders = {{3, "src"}};
  batch[1].id = 3;
  EXPECT_EQ(tv::index_batch_json(batch), R"([[0,["a \"b\".txt"],[[3,"src"]]],[3,null]])");
  batch[0].sorted = true;
  EXPECT_EQ(tv::index_batch_json(batch), R"([[0,["a \"b\".txt"],[[3,"src"]],1],[3,null]])");
}

}  // namespace
