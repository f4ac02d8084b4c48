// Saving bytes that come with their file: the kernel copies them file to
// file in pieces. The saved file must be byte for byte what was handed over,
// whatever the sizes, and a write that fails half way must leave the old
// file and a sentence, never a torn or short file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "drives/io_error.hpp"
#include "fsio_support.hpp"
#include "fsops/io_fd.hpp"
#include "fsops/io_write.hpp"

using namespace tvtest;

namespace {

// A text whose every position differs from its neighbours, so a piece put
// in the wrong place or twice shows.
std::string pattern(std::size_t size, unsigned seed = 1) {
  std::string out(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& c : out) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  return out;
}

struct Source {
  const char* name;
  bool sealed;
};
constexpr Source kSources[] = {{"sealed file", true}, {"memory", false}};

tv::SharedBytes bytes_of(const Source& source, const std::string& data) {
  if (source.sealed) return sealed_bytes(data);
  tv::Bytes copy(data.begin(), data.end());
  return tv::SharedBytes(std::move(copy));
}

// The page's loop over one document's bytes.
std::string save(tv::DriveState& drives, const std::string& target, const Source& source, const std::string& data,
                 std::size_t chunk, const std::string& tag = "s1") {
  std::size_t offset = 0;
  do {
    std::size_t end = std::min(data.size(), offset + chunk);
    tv::WriteHdr h{"C", segs(target), tag, offset > 0, end >= data.size(), 0};
    auto r = tv::write_shared_chunk(drives, h, bytes_of(source, data.substr(offset, end - offset)));
    if (!r.ok()) return r.message();
    offset = end;
  } while (offset < data.size());
  return "ok";
}

// The whole file in one read (the stream iterator is slow on large files).
std::string contents(const std::string& path) {
  std::string out;
  tv::UniqueFd fd = tv::open_fd(path, O_RDONLY);
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0) return out;
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t at = 0;
  while (at < out.size()) {
    ssize_t n = ::read(fd.get(), out.data() + at, out.size() - at);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  out.resize(at);
  return out;
}

std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& n : names_in(folder))
    if (n.find(".qm-") != std::string::npos) out.push_back(n);
  return out;
}

// A limit on the size of files this process writes, for the length of one
// test: a write past it fails with EFBIG as a full disk fails with ENOSPC.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_signal_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lower = old_;
    lower.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_signal_);
  }

 private:
  rlimit old_{};
  sighandler_t old_signal_;
};

}  // namespace

TEST(SentWrite, SavedBytesEqualTheBytesAcrossPieceEdges) {
  constexpr std::size_t P = tv::kWritePiece;
  struct Case {
    std::size_t size;
    std::size_t chunk;
  };
  const Case cases[] = {
      {0, P},
      {1, P},
      {P - 1, 4 * P},
      {P, 4 * P},
      {P + 1, 4 * P},
      {2 * P + 3, 4 * P},      // several pieces in one chunk
      {2 * P + 3, P / 2 + 7},  // chunks that end inside pieces, appended one after another
  };
  TempDir t;
  tv::DriveState drives(root_only());
  const std::string old_bytes = pattern(3 * P, 9);  // larger than every save: nothing of it may stay behind
  const std::string all = pattern(2 * P + 3);
  for (const Source& source : kSources) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(source.name) + ", " + std::to_string(c.size) + " bytes in chunks of " +
                   std::to_string(c.chunk));
      const std::string target = t / "doc.bin";
      put(target, old_bytes);
      const std::string data = all.substr(all.size() - c.size);
      ASSERT_EQ(save(drives, target, source, data, c.chunk), "ok");
      EXPECT_TRUE(contents(target) == data);
      EXPECT_TRUE(leftovers(t.path()).empty());
    }
  }
}

TEST(SentWrite, ALargeOldFileReplacedStaysWholeForWhoeverHasItOpen) {
  TempDir t;
  tv::DriveState drives(root_only());
  const std::string target = t / "big.bin";
  const std::string old_bytes = pattern(20u << 20, 3);
  put(target, old_bytes);
  int reader = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::string data = pattern(18u << 20, 4);
  ASSERT_EQ(save(drives, target, kSources[0], data, 256u << 20), "ok");
  EXPECT_TRUE(contents(target) == data);
  std::string seen(old_bytes.size(), '\0');
  EXPECT_EQ(::pread(reader, seen.data(), seen.size(), 0), static_cast<ssize_t>(seen.size()));
  EXPECT_TRUE(seen == old_bytes);
  ::close(reader);
}

TEST(SentWrite, AFailedWriteLeavesTheOldFileAndSaysWhy) {
  TempDir t;
  tv::DriveState drives(root_only());
  for (const Source& source : kSources) {
    SCOPED_TRACE(source.name);
    const std::string target = t / "kept.txt";
    put(target, "the old text");
    tv::SharedBytes body = bytes_of(source, pattern(5u << 20));
    tv::WriteHdr h{"C", segs(target), "s3", false, true, 0};
    tv::Status r;
    {
      // The first piece goes in part, then the file may grow no more.
      FileSizeLimit limit(3u << 20);
      r = tv::write_shared_chunk(drives, h, body);
    }
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), tv::io_error_text(EFBIG));
    EXPECT_EQ(get(target), "the old text");
    EXPECT_TRUE(leftovers(t.path()).empty());
  }
}

TEST(SentWrite, ABodyWhoseFileIsShorterThanItsBytesFailsTheSave) {
  TempDir t;
  tv::DriveState drives(root_only());
  const std::string target = t / "kept.txt";
  put(target, "the old text");
  const std::string data = pattern(tv::kWritePiece + 100);
  tv::WriteHdr h{"C", segs(target), "s2", false, true, 0};
  auto r = tv::write_shared_chunk(drives, h, sealed_bytes(data, data.size() - 1));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), tv::io_error_text(EIO));
  EXPECT_EQ(get(target), "the old text");
  EXPECT_TRUE(leftovers(t.path()).empty());
}

TEST(SentWrite, AFullDiskIsTheSentenceOfAFullDisk) {
  // /dev/full takes no file-to-file copy, so this also covers the plain
  // write that stands in for it.
  for (const Source& source : kSources) {
    SCOPED_TRACE(source.name);
    tv::UniqueFd full = tv::open_fd("/dev/full", O_WRONLY);
    ASSERT_TRUE(full);
    int e = tv::write_bytes(full.get(), bytes_of(source, pattern(1000)));
    EXPECT_EQ(tv::io_error_text(e), "The disk is full");
  }
}
