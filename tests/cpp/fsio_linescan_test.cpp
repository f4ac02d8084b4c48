// The back end's line count against the page's rules: an LF byte is a break
// (a lone CR is not, CR LF is one), UTF-16 breaks are 0x000A code units at
// even offsets, and a mark is the line start after every `every`-th break.
#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "drives/io_error.hpp"
#include "fsops/io_linescan.hpp"
#include "fstree_fixture.hpp"
#include "bridge/command_table.hpp"
#include "fsops/fsops_commands.hpp"

namespace {

using namespace fstree_test;
using tv::LineUnit;

using Marks = std::vector<std::uint64_t>;

// The rules spelled out one unit at a time, to check the wide compare against.
tv::LineScanResult reference(const std::string& bytes, LineUnit unit, std::uint64_t every, std::uint64_t breaks = 0,
                             std::size_t from = 0) {
  tv::LineScanResult r;
  r.breaks = breaks;
  const std::size_t step = unit == LineUnit::byte ? 1 : 2;
  for (std::size_t i = from; i + step <= bytes.size(); i += step) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = step == 2 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    const bool hit = unit == LineUnit::byte      ? a == 0x0a
                     : unit == LineUnit::utf16le ? a == 0x0a && b == 0
                                                 : a == 0 && b == 0x0a;
    if (hit && ++r.breaks % every == 0) r.marks.push_back(i + step);
  }
  r.scanned = bytes.size();
  return r;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class LineScan : public TempTree {
 protected:
  tv::Result<tv::LineScanResult> scan(const std::string& name, tv::LineScanJob job,
                                      const tv::Channel& progress = tv::Channel(), unsigned threads = 1) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    return tv::scan_lines(at(name), job, flag, progress, threads);
  }
  tv::LineScanJob whole(const std::string& bytes, LineUnit unit, std::uint64_t every) {
    tv::LineScanJob job;
    job.to = bytes.size();
    job.unit = unit;
    job.every = every;
    return job;
  }
};

TEST_F(LineScan, CountsBreaksAndMarksAsThePageDoes) {
  const std::string bom_le = "\xff\xfe";
  const std::string bom_be = "\xfe\xff";
  struct Case {
    const char* what;
    std::string bytes;
    LineUnit unit;
    std::uint64_t every;
    std::uint64_t breaks;
    Marks marks;
  };
  const std::vector<Case> cases = {
      {"empty file", "", LineUnit::byte, 2, 0, {}},
      {"LF", "a\nb\nc\n", LineUnit::byte, 2, 3, {4}},
      {"no final line end", "a\nb\nc", LineUnit::byte, 2, 2, {4}},
      {"a lone CR is no break", "a\rb\rc\r", LineUnit::byte, 2, 0, {}},
      {"CR LF is one break", "a\r\nb\r\nc\r\n", LineUnit::byte, 2, 3, {6}},
      {"mixed line ends", "a\r\nb\rc\nd\n\r", LineUnit::byte, 2, 3, {7}},
      {"invalid UTF-8 bytes", "\xff\n\xfe\x80\n\xc3\n", LineUnit::byte, 2, 3, {5}},
      {"UTF-16 LE with mark", bom_le + std::string("a\0\n\0b\0\n\0", 8), LineUnit::utf16le, 2, 2, {10}},
      {"UTF-16 LE CR LF", std::string("a\0\r\0\n\0b\0\r\0\n\0", 12), LineUnit::utf16le, 2, 2, {12}},
      {"UTF-16 BE with mark", bom_be + std::string("\0a\0\n\0b\0\n", 8), LineUnit::utf16be, 2, 2, {10}},
      {"UTF-16 LE: 0A 00 at an odd offset is no break", std::string("\0\n\0a", 4), LineUnit::utf16le, 1, 0, {}},
      {"UTF-16 BE: 00 0A at an odd offset is no break", std::string("\n\0\nb", 4), LineUnit::utf16be, 1, 0, {}},
      {"UTF-16 LE: U+0A0A is no break", "\n\n\n\n", LineUnit::utf16le, 1, 0, {}},
      {"UTF-16 BE read as LE counts nothing", std::string("\0\n\0\n", 4), LineUnit::utf16le, 1, 0, {}},
      {"UTF-16 LE, odd size: the last byte alone is no unit",
       std::string("a\0\n\0\n", 5),
       LineUnit::utf16le,
       1,
       1,
       {4}},
      {"exactly 1,000 lines", repeat("x\n", 1000), LineUnit::byte, 1000, 1000, {2000}},
      {"1,000 lines and one without an end", repeat("x\n", 1000) + "x", LineUnit::byte, 1000, 1000, {2000}},
      {"1,001 lines", repeat("x\n", 1001), LineUnit::byte, 1000, 1001, {2000}},
      {"1,000 UTF-16 BE lines", repeat(std::string("\0x\0\n", 4), 1000), LineUnit::utf16be, 1000, 1000, {4000}},
  };
  for (const auto& c : cases) {
    write(at("f"), c.bytes);
    auto r = scan("f", whole(c.bytes, c.unit, c.every));
    ASSERT_TRUE(r.ok()) << c.what << ": " << r.message();
    EXPECT_EQ(r->breaks, c.breaks) << c.what;
    EXPECT_EQ(r->marks, c.marks) << c.what;
    EXPECT_EQ(r->scanned, c.bytes.size()) << c.what;
    auto ref = reference(c.bytes, c.unit, c.every);
    EXPECT_EQ(ref.breaks, c.breaks) << c.what << " (reference)";
    EXPECT_EQ(ref.marks, c.marks) << c.what << " (reference)";
  }
}

// Dense breaks, CRs and zero bytes over several read blocks, whose edges fall
// inside CR LF pairs and code units: the wide compare, the block edges, a
// scan resumed in the middle and the blocks counted on several threads at
// once (a mark then falls in a block whose count before it came from
// another thread) all agree with the unit-by-unit count.
TEST_F(LineScan, BlockEdgesAndResumedScansMatchTheUnitByUnitCount) {
  std::mt19937 rng(7);
  std::string bytes(5 * tv::kLineScanBlock + 77, 'a');
  const char alphabet[] = {'\n', '\r', '\0', 'a', 'b', '\n', '\0'};
  for (auto& b : bytes) b = alphabet[rng() % sizeof alphabet];
  // A CR LF pair across the first block edge, an LE code unit across none.
  bytes[tv::kLineScanBlock - 1] = '\r';
  bytes[tv::kLineScanBlock] = '\n';
  write(at("f"), bytes);
  for (LineUnit unit : {LineUnit::byte, LineUnit::utf16le, LineUnit::utf16be}) {
    for (std::uint64_t every : {std::uint64_t(1), std::uint64_t(7), std::uint64_t(1000), std::uint64_t(3'000'000)}) {
      const auto ref = reference(bytes, unit, every);
      for (unsigned threads : {1u, 3u, 8u}) {
        const std::string what = std::to_string(int(unit)) + " every " + std::to_string(every) + " on " +
                                 std::to_string(threads) + " threads";
        auto r = scan("f", whole(bytes, unit, every), tv::Channel(), threads);
        ASSERT_TRUE(r.ok()) << r.message();
        EXPECT_EQ(r->breaks, ref.breaks) << what;
        EXPECT_EQ(r->marks, ref.marks) << what;
        EXPECT_EQ(r->scanned, bytes.size()) << what;

        // Stopped at an odd offset, then resumed with the count so far.
        const std::uint64_t cut = 2 * tv::kLineScanBlock + 12345;
        auto job = whole(bytes, unit, every);
        job.to = cut;
        auto head = scan("f", job, tv::Channel(), threads);
        ASSERT_TRUE(head.ok()) << head.message();
        EXPECT_EQ(head->scanned, cut);
        job.from = head->scanned;
        job.breaks = head->breaks;
        job.to = bytes.size();
        auto tail = scan("f", job, tv::Channel(), threads);
        ASSERT_TRUE(tail.ok()) << tail.message();
        Marks joined = head->marks;
        joined.insert(joined.end(), tail->marks.begin(), tail->marks.end());
        EXPECT_EQ(tail->breaks, ref.breaks) << what << " resumed";
        EXPECT_EQ(joined, ref.marks) << what << " resumed";
      }
    }
  }
}

TEST_F(LineScan, StopsAtTheGivenEndOrTheFilesEnd) {
  write(at("f"), "a\nb\nc\nd\n");
  auto job = whole("a\nb\nc\nd\n", LineUnit::byte, 1);
  job.to = 4;  // the page's size of a file that grew since
  auto r = scan("f", job);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->scanned, 4u);
  EXPECT_EQ(r->marks, (Marks{2, 4}));
  job.to = 100;  // a file that shrank: counting ends at its end
  r = scan("f", job);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->scanned, 8u);
  EXPECT_EQ(r->breaks, 4u);
  // A resumed scan of a file that shrank below where it stood, on any
  // number of threads.
  job.from = 3u << 20;
  job.to = 6u << 20;
  job.breaks = 9;
  for (unsigned threads : {1u, 4u}) {
    r = scan("f", job, tv::Channel(), threads);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->scanned, job.from);
    EXPECT_EQ(r->breaks, 9u);
    EXPECT_TRUE(r->marks.empty());
  }
  job.from = 8;  // nothing left to count
  job.breaks = 4;
  job.to = 8;
  r = scan("f", job);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->scanned, 8u);
  EXPECT_EQ(r->breaks, 4u);
  EXPECT_TRUE(r->marks.empty());
  // A kernel file that reports no size but would read on and on.
  auto endless = tv::scan_lines("/proc/self/pagemap", whole(std::string(1 << 20, 'x'), LineUnit::byte, 1),
                                std::make_shared<std::atomic<bool>>(false), tv::Channel());
  ASSERT_TRUE(endless.ok()) << endless.message();
  EXPECT_EQ(endless->scanned, 0u);
}

TEST_F(LineScan, FailsWithTheReasonForWhatIsNoFile) {
  write(at("f"), "x\n");
  ::mkdir(at("d").c_str(), 0700);
  auto job = whole("x\n", LineUnit::byte, 1);
  auto gone = scan("missing", job);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.message(), tv::io_error_text(ENOENT));
  auto folder = scan("d", job);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.message(), "Not a regular file");
}

// A large sparse file with one LF per MiB: the scan takes long enough to
// report progress.
class LongScan : public LineScan {
 protected:
  static constexpr std::uint64_t kSize = 2ull << 30;
  void SetUp() override {
    LineScan::SetUp();
    int fd = ::open(at("big").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);
    for (std::uint64_t at = (1u << 20) - 1; at < kSize; at += 1u << 20) {
      ASSERT_EQ(::pwrite(fd, "\n", 1, static_cast<off_t>(at)), 1);
    }
    ::close(fd);
  }
  tv::LineScanJob big() const {
    tv::LineScanJob job;
    job.to = kSize;
    job.every = 1;
    return job;
  }
  void progress_on(unsigned threads);
};

TEST_F(LongScan, ProgressCarriesEachMarkOnceBeforeTheAnswer) {
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    progress_on(threads);
  }
}

void LongScan::progress_on(unsigned threads) {
  auto sink = std::make_shared<RecordingSink>();
  auto r = scan("big", big(), tv::Channel(sink), threads);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->breaks, 2048u);
  ASSERT_EQ(r->marks.size(), 2048u);
  EXPECT_EQ(r->marks.back(), kSize);
  Marks sent;
  std::uint64_t last = 0;
  for (const auto& m : sink->messages()) {
    const auto scanned = m.at("scanned").get<std::uint64_t>();
    EXPECT_GT(scanned, last);
    EXPECT_LT(scanned, kSize);
    last = scanned;
    for (const auto& x : m.at("marks")) sent.push_back(x.get<std::uint64_t>());
    EXPECT_EQ(m.at("breaks").get<std::uint64_t>(), sent.size());  // one mark per break here
    EXPECT_EQ(scanned / (1u << 20), sent.size());
  }
  ASSERT_LE(sent.size(), r->marks.size());
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), r->marks.begin()));
}

// A cancel through the operation registry before the start, and one that
// comes while the scan runs (here: at the first progress message).
TEST_F(LongScan, CancelEndsTheScanThroughItsOperation) {
  st_.ops.op_cancel_flag(41)->store(true);
  auto early = tv::fs_scan_lines(st_, "C", seg("big"), big(), 41, tv::Channel());
  ASSERT_FALSE(early.ok());
  EXPECT_EQ(early.message(), "Cancelled");

  class CancelOnProgress : public tv::ChannelSink {
   public:
    explicit CancelOnProgress(tv::CancelFlag flag) : flag_(std::move(flag)) {}
    void send(const tv::Json&) override { flag_->store(true); }

   private:
    tv::CancelFlag flag_;
  };
  auto sink = std::make_shared<CancelOnProgress>(st_.ops.op_cancel_flag(42));
  auto late = tv::fs_scan_lines(st_, "C", seg("big"), big(), 42, tv::Channel(sink));
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.message(), "Cancelled");
  EXPECT_EQ(st_.ops.size(), 0u);

  // The same on several threads: those waiting for a block before theirs stop too.
  for (unsigned threads : {1u, 4u}) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    auto r = tv::scan_lines(at("big"), big(), flag, tv::Channel(std::make_shared<CancelOnProgress>(flag)), threads);
    ASSERT_FALSE(r.ok()) << threads;
    EXPECT_EQ(r.message(), "Cancelled") << threads;
  }
}

TEST_F(LineScan, CommandReadsItsArgumentsAndAnswersTheCount) {
  tv::CommandTable table;
  tv::register_fsio_commands(table);
  write(at("f"), std::string("\xff\xfe"
                             "a\0\n\0",
                             6));
  tv::Json args = {{"drive", "C"},
                   {"path", seg("f")},
                   {"from", 0},
                   {"to", 6},
                   {"breaks", 0},
                   {"every", 1},
                   {"encoding", "utf-16le"},
                   {"op", 9u},
                   {"progress", {{"__channel", 3}}}};
  auto a = tv::Args::named("fs_scan_lines", args);
  auto r = table.find("fs_scan_lines")->handler(a, st_);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(std::get<tv::Json>(r->body).dump(), R"({"scanned":6,"breaks":1,"marks":[6]})");

  args["every"] = 0;
  auto b = tv::Args::named("fs_scan_lines", args);
  auto bad = table.find("fs_scan_lines")->handler(b, st_);
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.message().find("every"), std::string::npos);
}

}  // namespace
