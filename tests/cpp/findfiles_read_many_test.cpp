// Many candidates read in one call: the layout the page unpacks, the
// markers of files that are not handed over, and the budget that leaves
// the rest of a batch for the next call.
#include <sys/stat.h>

#include <cstring>

#include "findfiles/read_many.hpp"
#include "fstree_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// One entry of sizes per asked path, in the order asked: a byte length, or one of the kReadMany
// markers for a file that was not handed over. Only the files with a length have bytes in
// contents, joined with nothing between them.
struct Unpacked {
  std::vector<std::int64_t> sizes;
  std::string contents;
};

// Reads a 4-byte count n, then n signed 8-byte sizes, then the joined bytes. With two paths the
// sizes stand at offsets 4 and 12 and the contents start at 20. The sizes are not aligned to 8
// bytes, hence memcpy rather than a cast pointer.
Unpacked unpack(const tv::Bytes& b) {
  Unpacked u;
  std::uint32_t n = 0;
  std::memcpy(&n, b.data(), 4);
  for (std::uint32_t i = 0; i < n; ++i) {
    std::int64_t v = 0;
    std::memcpy(&v, b.data() + 4 + 8 * i, 8);
    u.sizes.push_back(v);
  }
  u.contents.assign(reinterpret_cast<const char*>(b.data()) + 4 + 8 * n, b.size() - 4 - 8 * n);
  return u;
}

class ReadMany : public fstree_test::TempTree {
 protected:
  Unpacked run(const std::vector<std::string>& rels, std::uint64_t largest, std::uint64_t budget = tv::kReadManyBytes) {
    std::vector<std::vector<std::string>> paths;
    for (const auto& r : rels) paths.push_back(seg(r));
    auto res = tv::fs_read_many(st_.drives, "C", paths, largest, budget);
    EXPECT_TRUE(res.ok());
    return res.ok() ? unpack(*res) : Unpacked{};
  }
};

TEST_F(ReadMany, ContentsInOrderWithMarkersForWhatIsNotHandedOver) {
  write(at("a.txt"), "alpha\n");
  write(at("empty.txt"), "");
  write(at("big.txt"), std::string(100, 'x'));
  // The explicit length keeps the zero byte and what follows it; a plain literal would end at "b".
  write(at("b.txt"), std::string("b\0b", 3));
  fs::create_directory(at("dir"));
  ASSERT_EQ(::symlink("a.txt", at("link").c_str()), 0);
  auto u = run({"a.txt", "missing.txt", "empty.txt", "big.txt", "dir", "b.txt", "link"}, 99);
  EXPECT_EQ(u.sizes, (std::vector<std::int64_t>{6, tv::kReadManyUnreadable, 0, tv::kReadManyTooLarge,
                                                tv::kReadManyUnreadable, 3, 6}));
  EXPECT_EQ(u.contents, std::string("alpha\nb\0balpha\n", 15));
  // A file of exactly the limit is read.
  EXPECT_EQ(run({"big.txt"}, 100).sizes, (std::vector<std::int64_t>{100}));
}

TEST_F(ReadMany, TheBudgetLeavesTheFilesAfterTheOneThatPassesIt) {
  for (const char* name : {"1", "2", "3", "4"}) write(at(name), std::string(10, name[0]));
  // Ten bytes after the first file are still under 15, so the second is read whole and brings the
  // total to 20. Only then are the remaining files marked as left.
  auto u = run({"1", "2", "3", "4"}, 100, 15);
  EXPECT_EQ(u.sizes, (std::vector<std::int64_t>{10, 10, tv::kReadManyLeft, tv::kReadManyLeft}));
  EXPECT_EQ(u.contents, std::string(10, '1') + std::string(10, '2'));
}

TEST_F(ReadMany, APathThatDoesNotResolveFailsTheCall) {
  // A missing file only gets a marker, but a path segment of ".." makes the whole call fail, with
  // no partial answer for the other path.
  auto res = tv::fs_read_many(st_.drives, "C", {seg("a"), {"..", "etc"}}, 100);
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.message(), "Invalid name: ..");
}

}  // namespace
