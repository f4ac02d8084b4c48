// Saving in chunks through a part file: the target is the old file until
// the last chunk, then the whole new one, whatever sits in its place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fsio_support.hpp"
#include "fsops/io_links.hpp"
#include "fsops/io_write.hpp"
#include "bridge/command_table.hpp"
#include "fsops/fsops_commands.hpp"

using namespace tvtest;

namespace {

// Builds a byte buffer from the string's full length, so embedded zero bytes and an empty string
// both pass through unchanged.
tv::Bytes bytes(const std::string& s) { return tv::Bytes(s.begin(), s.end()); }

// Plays the page's part in a save. Drive C is mapped to "/", so the absolute path of a scratch
// file, split by segs, names the same file through the drive table. Both helpers reduce a result
// to "ok" or the error sentence, which lets a test compare success and failure in one expectation.
struct Saver {
  tv::DriveState drives{root_only()};

  // The header is filled by position, so the order of these values must match the fields of
  // WriteHdr. The exclusive flag is not among them; the last test sets it by hand.
  tv::WriteHdr hdr(const std::string& abs, const std::string& tag, bool append, bool last, double mtime = 0) {
    return tv::WriteHdr{"C", segs(abs), tag, append, last, mtime};
  }
  std::string chunk(const std::string& abs, const std::string& tag, bool append, bool last, const std::string& data,
                    double mtime = 0) {
    auto r = tv::write_chunk(drives, hdr(abs, tag, append, last, mtime), bytes(data));
    return r.ok() ? "ok" : r.message();
  }
  // The page's loop: chunks of `size` bytes, one empty chunk for no data.
  std::string save(const std::string& abs, const std::string& data, std::size_t size = 8388608,
                   const std::string& tag = "t1", double mtime = 0) {
    std::size_t offset = 0;
    // The body runs before the test, so empty data still sends one chunk, with append false and
    // last true. With 8388609 bytes and the default size, the first chunk is 0 to 8388608 (append
    // false, last false) and the second is the final byte (append true, last true). Data of
    // exactly 8388608 bytes is last at once, with no empty chunk after it.
    do {
      std::size_t end = std::min(data.size(), offset + size);
      std::string r = chunk(abs, tag, offset > 0, end >= data.size(), data.substr(offset, end - offset), mtime);
      // Stops at the first refused chunk and sends no abort, so whatever the failed save left in
      // the folder is still there for the test to inspect.
      if (r != "ok") return r;
      offset = end;
    } while (offset < data.size());
    return "ok";
  }
};

// Looks only at the direct entries of the folder and only for the part marker; a ".qm-keep-" file
// or a part file in a subfolder is not reported.
std::vector<std::string> part_files(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& n : names_in(folder))
    if (n.find(".qm-part-") != std::string::npos) out.push_back(n);
  return out;
}

}  // namespace

TEST(ChunkedWrite, ChunkBoundaries) {
  TempDir t;
  Saver s;
  // Exactly the default chunk size of save, so this goes out as one chunk, while one more byte
  // forces a second, appended chunk.
  std::string exact(8388608, 'a');
  std::string one_more = exact + "b";
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {{"empty", ""}, {"exact", exact}, {"one-more", one_more}, {"small", "hello\n"}};
  for (const auto& c : cases) {
    // Every case replaces an existing file, so the empty one also proves that the old content is
    // gone rather than left in place.
    put(t / c.name, "old content");
    EXPECT_EQ(s.save(t / c.name, c.data), "ok") << c.name;
    EXPECT_TRUE(get(t / c.name) == c.data) << c.name;
  }
  EXPECT_TRUE(part_files(t.path()).empty());
}

TEST(ChunkedWrite, TargetUntouchedUntilTheLastChunk) {
  TempDir t;
  Saver s;
  put(t / "f", "old");
  // The tag is part of the part file's name, so all chunks of one save must carry the same one; a
  // different tag would look for a different file.
  EXPECT_EQ(s.chunk(t / "f", "k3x9", false, false, "new "), "ok");
  EXPECT_EQ(s.chunk(t / "f", "k3x9", true, false, "text"), "ok");
  EXPECT_EQ(get(t / "f"), "old");
  EXPECT_EQ(get(t / "f.qm-part-k3x9"), "new text");
  EXPECT_EQ(s.chunk(t / "f", "k3x9", true, true, "!"), "ok");
  EXPECT_EQ(get(t / "f"), "new text!");
  EXPECT_FALSE(exists_no_follow(t / "f.qm-part-k3x9"));
}

TEST(ChunkedWrite, FirstChunkStartsAFreshPartFile) {
  TempDir t;
  Saver s;
  // The name uses "t1", the default tag of save, so the two collide. The leftover is longer than
  // "fresh": appending to it or overwriting it without truncation would show in the result.
  put(t / "f.qm-part-t1", "leftover of an interrupted save");
  EXPECT_EQ(s.save(t / "f", "fresh"), "ok");
  EXPECT_EQ(get(t / "f"), "fresh");
}

TEST(ChunkedWrite, NeverFollowsALinkPlantedAtThePartFileName) {
  TempDir t;
  Saver s;
  put(t / "victim", "precious");
  ::symlink((t / "victim").c_str(), (t / "f.qm-part-t1").c_str());
  // The link sits at the exact name this save uses for its part file. Opening it in the ordinary
  // way would put "mine" into victim.
  EXPECT_EQ(s.save(t / "f", "mine"), "ok");
  EXPECT_EQ(get(t / "victim"), "precious");
  EXPECT_EQ(get(t / "f"), "mine");

  // A later chunk that finds a link in the part file's place fails.
  ASSERT_EQ(s.chunk(t / "g", "t2", false, false, "one"), "ok");
  ::unlink((t / "g.qm-part-t2").c_str());
  ::symlink((t / "victim").c_str(), (t / "g.qm-part-t2").c_str());
  // Only the failure is pinned, not its sentence. Since g never existed, the refused last chunk
  // must not bring it into being either.
  EXPECT_NE(s.chunk(t / "g", "t2", true, true, "two"), "ok");
  EXPECT_EQ(get(t / "victim"), "precious");
  EXPECT_FALSE(exists_no_follow(t / "g"));
}

TEST(ChunkedWrite, AMissingPartFileFailsTheSaveInsteadOfCommittingItsTail) {
  TempDir t;
  Saver s;
  put(t / "f", "old");
  ASSERT_EQ(s.chunk(t / "f", "t1", false, false, "first half, "), "ok");
  ::unlink((t / "f.qm-part-t1").c_str());
  // An appending chunk must find its part file. If it created a new one instead, this last chunk
  // would replace "old" with "second half" alone.
  EXPECT_EQ(s.chunk(t / "f", "t1", true, true, "second half"), "Not found");
  EXPECT_EQ(get(t / "f"), "old");
  EXPECT_TRUE(part_files(t.path()).empty());
}

TEST(ChunkedWrite, CreatesMissingFolders) {
  TempDir t;
  Saver s;
  EXPECT_EQ(s.save(t / "new/deeper/f.txt", "x"), "ok");
  EXPECT_EQ(get(t / "new/deeper/f.txt"), "x");
  put(t / "plain", "file");
  // Here a regular file stands where a folder is needed, so the missing folders cannot be made and
  // the save is refused.
  EXPECT_EQ(s.save(t / "plain/f.txt", "x"), "Already exists");
}

TEST(ChunkedWrite, RefusesPathsAndTags) {
  TempDir t;
  Saver s;
  ::mkdir((t / "folder").c_str(), 0755);
  std::string tag32(32, 'a'), tag33(33, 'a');
  // The tag cases pin the rule that a write accepts 1 to 32 ASCII letters and digits: 32 pass, 33
  // fail, and so do an empty tag, punctuation and the two UTF-8 bytes of an accented letter.
  struct Case {
    tv::WriteHdr hdr;
    std::string want;
  } cases[] = {
      {{"C", {}, "t", false, true, 0}, "Invalid path"},
      {{"CD", segs(t / "x"), "t", false, true, 0}, "Bad drive"},
      {{"C", segs(t / "x"), "", false, true, 0}, "Bad write tag"},
      {{"C", segs(t / "x"), tag33, false, true, 0}, "Bad write tag"},
      {{"C", segs(t / "x"), "a-b", false, true, 0}, "Bad write tag"},
      {{"C", segs(t / "x"), "a.b", false, true, 0}, "Bad write tag"},
      {{"C", segs(t / "x"), "\xC3\xA9", false, true, 0}, "Bad write tag"},
      {{"C", segs(t / "folder"), "t", false, true, 0}, "A folder with this name exists"},
      {{"C", segs(t / "ok32"), tag32, false, true, 0}, "ok"},
  };
  for (const auto& c : cases) {
    auto r = tv::write_chunk(s.drives, c.hdr, bytes("data"));
    EXPECT_EQ(r.ok() ? "ok" : r.message(), c.want) << c.hdr.tag;
  }
  // Of all the cases only "ok32" may leave a trace. A refused write must not create its target or
  // a part file, neither here nor inside the existing folder.
  EXPECT_EQ(names_in(t.path()), (std::vector<std::string>{"folder", "ok32"}));
  EXPECT_TRUE(names_in(t / "folder").empty());
}

TEST(ChunkedWrite, AbortRemovesOnlyAWellFormedPartFile) {
  TempDir t;
  tv::DriveState d(root_only());
  std::string tag33(33, 'z');
  put(t / "f.qm-part-" + tag33, "x");
  put(t / "f.qm-part-a-b", "x");
  put(t / "f.qm-part-k", "x");
  // Unlike a write, an abort takes a tag of 33 characters, but it still ignores one that is not
  // all letters and digits. A tag that removes nothing is answered with success all the same.
  struct Case {
    std::string tag;
    bool removes;
  } cases[] = {{tag33, true}, {"a-b", false}, {"", false}, {"k", true}, {"never", false}};
  for (const auto& c : cases) {
    std::string part = t / "f.qm-part-" + c.tag;
    // Noted beforehand so that a part file that never existed, as for "never", does not count as
    // removed.
    bool before = exists_no_follow(part);
    EXPECT_TRUE(tv::abort_write(d, "C", segs(t / "f"), c.tag).ok()) << c.tag;
    EXPECT_EQ(before && !exists_no_follow(part), c.removes) << c.tag;
  }
  EXPECT_TRUE(exists_no_follow(t / "f.qm-part-a-b"));
  EXPECT_EQ(tv::abort_write(d, "?", {"x"}, "k").message(), "Bad drive");
}

TEST(ChunkedWrite, SymbolicLinkChains) {
  TempDir t;
  Saver s;
  // A short chain, partly relative: the file at its end is replaced.
  put(t / "real.txt", "old");
  ::symlink("real.txt", (t / "l2").c_str());
  ::symlink((t / "l2").c_str(), (t / "l1").c_str());
  // The save passes through l1 and l2 to real.txt. The relative target of l2 has to be resolved
  // against the folder holding the link, not the working directory.
  EXPECT_EQ(s.save(t / "l1", "through links"), "ok");
  EXPECT_EQ(get(t / "real.txt"), "through links");
  struct stat st {};
  ASSERT_EQ(::lstat((t / "l1").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat((t / "l2").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_TRUE(part_files(t.path()).empty());

  // 40 links: too long a chain; the first link itself becomes the file.
  ::mkdir((t / "chain").c_str(), 0755);
  put(t / "chain/end", "end");
  auto link_name = [](int i) {
    std::string name = "c";
    name += std::to_string(i);
    return name;
  };
  // Builds c0 -> c1 -> ... -> c39 -> end. Starting at c1 therefore crosses 39 links and starting
  // at c0 crosses 40, one on each side of the limit.
  for (int i = 39; i >= 0; --i) {
    std::string next = i == 39 ? std::string("end") : link_name(i + 1);
    ::symlink(next.c_str(), (t / ("chain/" + link_name(i))).c_str());
  }
  EXPECT_EQ(tv::resolve_link_chain(t / "chain/c1"), t / "chain/end");  // 39 links
  // A chain that is too long gives back the starting path unchanged, which is why the save below
  // replaces c0 itself and leaves the end file alone.
  EXPECT_EQ(tv::resolve_link_chain(t / "chain/c0"), t / "chain/c0");   // 40 links
  EXPECT_EQ(s.save(t / "chain/c0", "replaced"), "ok");
  ASSERT_EQ(::lstat((t / "chain/c0").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(get(t / "chain/c0"), "replaced");
  EXPECT_EQ(get(t / "chain/end"), "end");

  // A link to a file that does not exist yet creates it, folders and all.
  ::symlink((t / "later/made.txt").c_str(), (t / "dangling").c_str());
  EXPECT_EQ(s.save(t / "dangling", "made"), "ok");
  EXPECT_EQ(get(t / "later/made.txt"), "made");
  ASSERT_EQ(::lstat((t / "dangling").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(ChunkedWrite, HardLinksAllSeeTheNewContent) {
  TempDir t;
  Saver s;
  // The sizes cover shrinking, growing, staying equal and becoming empty. Writing over the same
  // inode needs a truncation when the text shrinks, or the old tail would remain. The long text is
  // sent in 1 MiB chunks: three full ones and a last one of 5 bytes.
  struct Case {
    std::string old_text, new_text;
  } cases[] = {
      {"a long old text that is longer than the new one", "short"},
      {"short", std::string(3 * 1024 * 1024 + 5, 'n')},
      {"same size", "SAME SIZE"},
      {"something", ""},
  };
  int i = 0;
  for (const auto& c : cases) {
    std::string a = t / ("a" + std::to_string(i)), b = t / ("b" + std::to_string(i));
    ++i;
    put(a, c.old_text);
    ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
    struct stat before {};
    ::stat(a.c_str(), &before);
    EXPECT_EQ(s.save(a, c.new_text, 1024 * 1024, "h", 1700000000123.0), "ok");
    EXPECT_TRUE(get(a) == c.new_text);
    EXPECT_TRUE(get(b) == c.new_text);
    struct stat after {};
    ::stat(b.c_str(), &after);
    // The same inode with two names shows that the file was written in place. Renaming a new file
    // over the first name would leave the second one with the old text.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mtim.tv_sec, 1700000000);
  }
  EXPECT_TRUE(part_files(t.path()).empty());
}

TEST(ChunkedWrite, PermissionsAndTimes) {
  TempDir t;
  Saver s;
  put(t / "script.sh", "old");
  ::chmod((t / "script.sh").c_str(), 0751);
  EXPECT_EQ(s.save(t / "script.sh", "new"), "ok");
  struct stat st {};
  ::stat((t / "script.sh").c_str(), &st);
  // Mode 0751 differs from what a newly created file gets, so it can only come from the old file.
  EXPECT_EQ(st.st_mode & 07777, 0751u);

  // umask can be read only by setting it, so a value is set and the real one is put back at once,
  // before the save that depends on it.
  mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(s.save(t / "fresh", "new"), "ok");
  ::stat((t / "fresh").c_str(), &st);
  // With a mask of 022, for example, this is 0644.
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);

  EXPECT_EQ(s.save(t / "timed", "x", 8388608, "t1", 1700000000123.0), "ok");
  ::stat((t / "timed").c_str(), &st);
  // 1700000000123 ms splits into 1700000000 whole seconds and 123 ms, which is 123000000 ns.
  EXPECT_EQ(st.st_mtim.tv_sec, 1700000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123000000);

  time_t now = ::time(nullptr);
  EXPECT_EQ(s.save(t / "untimed", "x", 8388608, "t1", 0), "ok");
  ::stat((t / "untimed").c_str(), &st);
  // A time of 0 means that none was given, so the file keeps the time of writing instead of 1970.
  // The second of slack covers a file clock that runs slightly behind time().
  EXPECT_GE(st.st_mtim.tv_sec, now - 1);
}

TEST(ChunkedWrite, MillisecondsToFileTime) {
  // Fractions of a millisecond survive: 1.5 ms is 1500000 ns. A negative nsec in a case means the
  // exact value is not checked, only that it stays below one full second.
  struct Case {
    double ms;
    std::int64_t sec;
    long nsec;
  } cases[] = {
      {1700000000123.0, 1700000000, 123000000},
      {1.5, 0, 1500000},
      {999.0, 0, 999000000},
      {1000.0, 1, 0},
      {1e300, std::numeric_limits<std::int64_t>::max(), -1},  // seconds saturate
  };
  for (const auto& c : cases) {
    auto ts = tv::file_time_from_ms(c.ms);
    EXPECT_EQ(ts.tv_sec, c.sec) << c.ms;
    if (c.nsec >= 0) {
      EXPECT_EQ(ts.tv_nsec, c.nsec) << c.ms;
    }
    EXPECT_LT(ts.tv_nsec, 1000000000) << c.ms;
  }
}

TEST(ChunkedWrite, PartFilePaths) {
  EXPECT_EQ(tv::part_file_path("/home/u/notes.txt", "k3x9"), "/home/u/notes.txt.qm-part-k3x9");
  EXPECT_EQ(tv::part_file_path("/notes", "k"), "/notes.qm-part-k");
  // A path that ends in "/" or ".." has no file name to extend, so the suffix becomes a name of
  // its own inside that folder.
  EXPECT_EQ(tv::part_file_path("/", "k"), "/.qm-part-k");
  EXPECT_EQ(tv::part_file_path("/a/..", "k"), "/a/../.qm-part-k");
}

TEST(ChunkedWrite, CommandWrappers) {
  TempDir t;
  tv::CommandTable table;
  tv::register_fsio_commands(table);
  tv::AppState st;
  // Dispatches by command name as registered. The lookup result is dereferenced unchecked, so only
  // registered commands may be passed.
  auto call = [&](tv::Args a) {
    auto r = table.find(a.command())->handler(a, st);
    return r;
  };
  // The path goes through the JSON writer, so its segments are quoted and escaped correctly inside
  // the hand-written header.
  std::string hdr = R"({"drive":"C","path":)" + tv::Json(segs(t / "w.txt")).dump() +
                    R"(,"tag":"abc","append":false,"last":true,"mtime":0})";

  // The two refusals come in order: first the body must be raw bytes, then the header describing
  // it must be present.
  EXPECT_EQ(call(tv::Args::named("fs_write", tv::Json::object())).message(), "Expected raw bytes");
  EXPECT_EQ(call(tv::Args::raw("fs_write", bytes("x"), {})).message(), "Missing x-qm header");
  auto ok = call(tv::Args::raw("fs_write", bytes("via bridge"), {{"x-qm", hdr}}));
  ASSERT_TRUE(ok.ok()) << ok.message();
  EXPECT_EQ(get(t / "w.txt"), "via bridge");
  // The commit answers the new version: the same entry a stat gives now.
  auto after = call(tv::Args::named("fs_stat", {{"drive", "C"}, {"path", segs(t / "w.txt")}}));
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(std::get<tv::Json>(ok->body), std::get<tv::Json>(after->body));
  std::string first = R"({"drive":"C","path":)" + tv::Json(segs(t / "w2.txt")).dump() +
                      R"(,"tag":"abd","append":false,"last":false,"mtime":0})";
  auto chunk = call(tv::Args::raw("fs_write", bytes("part"), {{"x-qm", first}}));
  ASSERT_TRUE(chunk.ok()) << chunk.message();
  EXPECT_TRUE(std::get<tv::Json>(chunk->body).is_null()) << "only the commit has a version to answer";
  (void)call(tv::Args::named("fs_abort_write", {{"drive", "C"}, {"path", segs(t / "w2.txt")}, {"tag", "abd"}}));

  auto read = call(tv::Args::named("fs_read", {{"drive", "C"}, {"path", segs(t / "w.txt")}, {"limit", 3u}}));
  ASSERT_TRUE(read.ok()) << read.message();
  ASSERT_TRUE(read->is_bytes());
  EXPECT_EQ(read->bytes(), bytes("via"));
  // Offset 4 skips "via ", and the length of 99 is cut at the end of the 10-byte file.
  auto range = call(
      tv::Args::named("fs_read_range", {{"drive", "C"}, {"path", segs(t / "w.txt")}, {"offset", 4u}, {"len", 99u}}));
  ASSERT_TRUE(range.ok()) << range.message();
  EXPECT_EQ(range->bytes(), bytes("bridge"));

  auto missing = call(tv::Args::named("fs_list", {{"drive", "C"}}));
  EXPECT_EQ(missing.message(), "invalid args `path` for command `fs_list`: command fs_list missing required key path");
  auto stat = call(tv::Args::named("fs_stat", {{"drive", "C"}, {"path", segs(t / "w.txt")}}));
  ASSERT_TRUE(stat.ok());
  EXPECT_EQ(std::get<tv::Json>(stat->body)["size"], 10);
  // An empty path stands for the root of the drive, which is "/" for drive C.
  auto abs = call(tv::Args::named("fs_abs", {{"drive", "C"}, {"path", tv::Json::array()}}));
  EXPECT_EQ(std::get<tv::Json>(abs->body), "/");
}

// A new file is created only when its name is free, whatever the page saw
// when it asked: an existing file keeps its bytes and no part file stays.
TEST(ChunkedWrite, ExclusiveCreateNeverReplaces) {
  TempDir t;
  Saver s;
  auto exclusive = [&](const std::string& abs, const std::string& data) {
    tv::WriteHdr h{"C", segs(abs), "x1", false, true, 0};
    // Set separately because the positional values above end at mtime. The single chunk is both
    // first and last, so creation and commit happen in one call.
    h.exclusive = true;
    auto r = tv::write_chunk(s.drives, h, bytes(data));
    return r.ok() ? std::string("ok") : r.message();
  };
  EXPECT_EQ(exclusive(t / "new.txt", "fresh"), "ok");
  EXPECT_EQ(get(t / "new.txt"), "fresh");
  put(t / "taken.txt", "keep me");
  EXPECT_EQ(exclusive(t / "taken.txt", "overwrite?"), "Already exists");
  EXPECT_EQ(get(t / "taken.txt"), "keep me");
  EXPECT_TRUE(part_files(t.path()).empty());
}
