// Reading whole files and ranges as raw bytes, and refusing what would hang
// a worker or fill memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "fsio_support.hpp"
#include "fsops/io_read.hpp"

using namespace tvtest;

namespace {

std::string text(const tv::Result<tv::Bytes>& r) {
  if (!r.ok()) return "error: " + r.message();
  return std::string(r->begin(), r->end());
}

}  // namespace

TEST(FsRead, WholeAndLimited) {
  TempDir t;
  put(t / "empty", "");
  put(t / "abc", "abc");
  std::string big(5 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  put(t / "big", big);
  ::mkdir((t / "dir").c_str(), 0755);

  struct Case {
    std::string path;
    std::optional<std::uint64_t> limit;
    std::string want;
  } cases[] = {
      {t / "empty", std::nullopt, ""},
      {t / "abc", std::nullopt, "abc"},
      {t / "abc", 10, "abc"},
      {t / "abc", 2, "ab"},
      {t / "abc", 0, ""},
      {t / "abc", std::numeric_limits<std::uint64_t>::max(), "abc"},
      {t / "big", std::nullopt, big},
      {t / "big", 4194304, big.substr(0, 4194304)},
      {t / "dir", std::nullopt, "error: Is a folder"},
      {t / "missing", std::nullopt, "error: Not found"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(text(tv::read_file(c.path, c.limit)) == c.want)
        << c.path << " limit " << (c.limit ? std::to_string(*c.limit) : "none");
  }
}

TEST(FsRead, Ranges) {
  TempDir t;
  put(t / "ten", "0123456789");
  ::mkdir((t / "dir").c_str(), 0755);
  constexpr auto kHuge = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::string path;
    std::uint64_t offset, len;
    std::string want;
  } cases[] = {
      {t / "ten", 0, 10, "0123456789"},
      {t / "ten", 5, 100, "56789"},
      {t / "ten", 10, 5, ""},
      {t / "ten", 11, 5, ""},
      {t / "ten", 3, 0, ""},
      {t / "ten", 2, 3, "234"},
      {t / "ten", 9, kHuge, "9"},  // no reservation beyond what is there
      {t / "ten", kHuge, kHuge, ""},
      {t / "dir", 0, 0, "error: Is a folder"},
      {t / "missing", 0, 1, "error: Not found"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(tv::read_file_range(c.path, c.offset, c.len)), c.want) << c.path << " @" << c.offset << "+" << c.len;
  }
}

TEST(FsRead, NeverBlocksOnPipesOrDevices) {
  TempDir t;
  ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0644), 0);
  // Without a writer a blocking open of a FIFO would never return.
  EXPECT_EQ(text(tv::read_file(t / "fifo", std::nullopt)), "error: Not a regular file");
  EXPECT_EQ(text(tv::read_file_range(t / "fifo", 0, 10)), "error: Not a regular file");
  // /dev/zero has no end: a read without limit would fill memory.
  EXPECT_EQ(text(tv::read_file("/dev/zero", std::nullopt)), "error: Not a regular file");
}

TEST(FsRead, EndlessFileStopsAtTheMemoryBound) {
  // pagemap reports a size of 0 and yields bytes far past any memory; the
  // read stops at the bound and answers the out-of-memory sentence.
  const std::string oom = "error: " + std::string(std::strerror(ENOMEM));
  EXPECT_EQ(text(tv::read_file_within("/proc/self/pagemap", std::nullopt, 1 << 20)), oom);
  // A limit below the bound still reads, and a normal file within it too.
  auto limited = tv::read_file_within("/proc/self/pagemap", 4096, 1 << 20);
  ASSERT_TRUE(limited.ok()) << limited.message();
  EXPECT_EQ(limited->size(), 4096u);
  TempDir t;
  put(t / "a", "hello");
  EXPECT_EQ(text(tv::read_file_within(t / "a", std::nullopt, 5)), "hello");
  EXPECT_EQ(text(tv::read_file_within(t / "a", std::nullopt, 4)), oom);
}

TEST(FsRead, TheCommandsPathStopsAnEndlessFileSoon) {
  // fs_read answers through read_file_span: without a limit, pagemap is read
  // only to the unsized bound (not to the machine's free memory, which would
  // take minutes), then refused.
  auto whole = tv::read_file_span("/proc/self/pagemap", std::nullopt);
  ASSERT_FALSE(whole.ok());
  EXPECT_EQ(whole.message(), std::string(std::strerror(ENOMEM)));
  auto some = tv::read_file_span("/proc/self/pagemap", 8192);
  ASSERT_TRUE(some.ok()) << some.message();
}
