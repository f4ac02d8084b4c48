// The commands' raw answers: a regular file with a size is handed on as an
// open piece (read later, by the page's side), a file that reports no size
// is read here; both give the same bytes as the plain reads. A raw body may
// be memory the bytes' owner keeps alive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <unistd.h>

#include "fsio_support.hpp"
#include "fsops/io_read.hpp"
#include "fsops/io_write.hpp"
#include "bridge/command_table.hpp"

using namespace tvtest;

namespace {

// "span" or "bytes", then the bytes the answer stands for.
std::string describe(tv::Result<tv::ReadOutcome> r) {
  if (!r.ok()) return "error: " + r.message();
  tv::Answer answer(std::move(r.value()));
  tv::Bytes bytes = answer.bytes();
  return std::string(std::holds_alternative<tv::FileSpan>(answer.body) ? "span " : "bytes ") +
         std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(FsReadSpan, RegularFilesAreHandedOnAndOthersRead) {
  TempDir t;
  put(t / "abc", "abcdefghij");
  put(t / "empty", "");
  ::mkdir((t / "dir").c_str(), 0755);
  struct Case {
    std::string path;
    std::optional<std::uint64_t> limit;
    std::string want;
  } cases[] = {
      {t / "abc", std::nullopt, "span abcdefghij"},
      {t / "abc", 4, "span abcd"},
      {t / "abc", 100, "span abcdefghij"},
      {t / "abc", 0, "bytes "},
      {t / "empty", std::nullopt, "bytes "},
      {t / "dir", std::nullopt, "error: Is a folder"},
      {t / "missing", std::nullopt, "error: Not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(tv::read_file_span(c.path, c.limit)), c.want) << c.path;

  // /proc files report no size and still have content: read here, whole.
  auto status = tv::read_file_span("/proc/self/status", std::nullopt);
  ASSERT_TRUE(status.ok());
  ASSERT_TRUE(std::holds_alternative<tv::Bytes>(*status));
  EXPECT_NE(std::string(std::get<tv::Bytes>(*status).begin(), std::get<tv::Bytes>(*status).end()).find("Name:"),
            std::string::npos);
}

TEST(FsReadSpan, RangesAsThePlainRead) {
  TempDir t;
  put(t / "ten", "0123456789");
  struct Case {
    std::uint64_t offset, len;
    std::string want;
  } cases[] = {
      {5, 100, "span 56789"}, {0, 3, "span 012"}, {10, 5, "bytes "}, {3, 0, "bytes "}, {99, 1, "bytes "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(tv::read_file_range_span(t / "ten", c.offset, c.len)), c.want) << c.offset << "+" << c.len;
  }
  EXPECT_EQ(describe(tv::read_file_range_span(t.path(), 0, 0)), "error: Is a folder");
}

TEST(FsReadSpan, APieceReadLaterSeesAFileThatShrankMeanwhile) {
  TempDir t;
  put(t / "f", "0123456789");
  auto r = tv::read_file_span(t / "f", std::nullopt);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(::truncate((t / "f").c_str(), 4), 0);
  tv::Bytes bytes = std::get<tv::FileSpan>(*r).read();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123");
}

TEST(SharedBytes, AViewKeepsItsOwnerAliveAndWritesAsAChunk) {
  TempDir t;
  tv::SharedBytes copy;
  {
    auto owner = std::make_shared<std::string>("held elsewhere");
    tv::SharedBytes view(reinterpret_cast<const std::uint8_t*>(owner->data()) + 5, 9, owner);
    copy = view;
  }
  ASSERT_EQ(copy.size(), 9u);
  EXPECT_EQ(std::string(copy.begin(), copy.end()), "elsewhere");
  tv::DriveState drives{root_only()};
  auto seg = segs(t / "out.txt");
  ASSERT_TRUE(tv::write_chunk(drives, tv::WriteHdr{"C", seg, "s1", false, true, 0}, copy.span()).ok());
  EXPECT_EQ(get(t / "out.txt"), "elsewhere");
}
