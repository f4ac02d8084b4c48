// Describing, listing and locating: the FsEntry records the page builds its
// file dialog, tree and disk-change check on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>

#include "fsio_support.hpp"
#include "fsops/io_list.hpp"
#include "fsops/io_locate.hpp"

using namespace tvtest;

namespace {

tv::Json stat_of(tv::DriveState& d, const std::string& abs) {
  auto r = tv::fs_stat(d, "C", segs(abs));
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.message());
  return r.ok() ? *r : tv::Json("error");
}

const tv::Json* find_named(const tv::Json& list, const std::string& name) {
  for (const auto& e : list)
    if (e["name"] == name) return &e;
  return nullptr;
}

}  // namespace

TEST(FsStat, DescribesFilesFoldersAndLinks) {
  TempDir t;
  tv::DriveState d(root_only());
  put(t / "a.txt", "hello");
  ::mkdir((t / "sub").c_str(), 0755);
  ::symlink((t / "gone").c_str(), (t / "broken").c_str());

  tv::Json file = stat_of(d, t / "a.txt");
  EXPECT_EQ(file.dump().substr(0, 39), R"({"name":"a.txt","isDir":false,"size":5,)");
  EXPECT_TRUE(file["mtime"].is_number_float());
  EXPECT_GT(file["mtime"].get<double>(), 1.6e12);
  EXPECT_EQ(file["hidden"], false);
  EXPECT_FALSE(file.contains("link"));

  tv::Json dir = stat_of(d, t / "sub");
  EXPECT_EQ(dir["isDir"], true);
  EXPECT_EQ(dir["size"], 0);

  // A broken link is described by the link itself, never marked as a link.
  tv::Json broken = stat_of(d, t / "broken");
  EXPECT_EQ(broken["name"], "broken");
  EXPECT_EQ(broken["isDir"], false);
  EXPECT_EQ(broken["size"], (t / "gone").size());
  EXPECT_FALSE(broken.contains("link"));

  // Nothing there, or a path through a file: null, not an error.
  EXPECT_TRUE(stat_of(d, t / "missing").is_null());
  EXPECT_TRUE(stat_of(d, t / "a.txt" + "/x").is_null());

  tv::Json root = *tv::fs_stat(d, "C", {});
  EXPECT_EQ(root["name"], "");
  EXPECT_EQ(root["isDir"], true);
  EXPECT_EQ(root["size"], 0);

  EXPECT_EQ(tv::fs_stat(d, "C", {"tmp", ".."}).message(), "Invalid name: ..");
  EXPECT_EQ(tv::fs_stat(d, "CC", {}).message(), "Bad drive");
}

TEST(FsStat, TimeBefore1970IsZero) {
  TempDir t;
  tv::DriveState d(root_only());
  put(t / "old", "x");
  struct timespec times[2] = {{0, UTIME_OMIT}, {-86400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (t / "old").c_str(), times, 0), 0);
  EXPECT_EQ(stat_of(d, t / "old")["mtime"].get<double>(), 0);

  struct timespec precise[2] = {{0, UTIME_OMIT}, {1700000000, 123999999}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (t / "old").c_str(), precise, 0), 0);
  EXPECT_EQ(stat_of(d, t / "old")["mtime"].get<double>(), 1700000000123.0);
}

TEST(FsStat, UnreadableFolderChildIsAccessDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir t;
  tv::DriveState d(root_only());
  ::mkdir((t / "locked").c_str(), 0755);
  put(t / "locked/x", "1");
  ::chmod((t / "locked").c_str(), 0);
  EXPECT_EQ(tv::fs_stat(d, "C", segs(t / "locked/x")).message(), "Access denied");
  ::chmod((t / "locked").c_str(), 0755);
}

TEST(FsList, ListsEntriesWithLinkTargets) {
  TempDir t;
  tv::DriveState d(root_only());
  ::mkdir((t / "folder").c_str(), 0755);
  put(t / "file.bin", std::string(1234, 'x'));
  ::symlink((t / "folder").c_str(), (t / "to-folder").c_str());
  ::symlink((t / "file.bin").c_str(), (t / "to-file").c_str());
  ::symlink("nowhere-at-all", (t / "dangling").c_str());

  auto r = tv::fs_list(d, "C", segs(t.path()));
  ASSERT_TRUE(r.ok()) << r.message();
  tv::Json list = *r;
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(find_named(list, "."), nullptr);

  struct Case {
    const char* name;
    bool is_dir;
    std::uint64_t size;
    bool link;
  } cases[] = {
      {"folder", true, 0, false},
      {"file.bin", false, 1234, false},
      {"to-folder", true, 0, true},
      {"to-file", false, 1234, true},
      {"dangling", false, std::strlen("nowhere-at-all"), true},
  };
  for (const auto& c : cases) {
    const tv::Json* e = find_named(list, c.name);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ((*e)["isDir"], c.is_dir) << c.name;
    EXPECT_EQ((*e)["size"], c.size) << c.name;
    EXPECT_EQ(e->contains("link"), c.link) << c.name;
    if (c.link) {
      EXPECT_EQ((*e)["link"], true) << c.name;
    }
  }
}

TEST(FsList, Errors) {
  TempDir t;
  tv::DriveState d(root_only());
  put(t / "f", "1");
  ::mkdir((t / "empty").c_str(), 0755);
  EXPECT_EQ(tv::fs_list(d, "C", segs(t / "missing")).message(), "Not found");
  EXPECT_EQ(tv::fs_list(d, "C", segs(t / "f")).message(), std::strerror(ENOTDIR));
  auto empty = tv::fs_list(d, "C", segs(t / "empty"));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->dump(), "[]");
}

TEST(FsLocate, PathsToDrivePathsAndBack) {
  tv::DriveState d(root_only());
  tv::Json located = tv::fs_locate(d, {"/home/u/a.txt", "relative/b"});
  EXPECT_EQ(located.dump(), R"([{"drive":"C","path":["home","u","a.txt"]},null])");
  EXPECT_EQ(tv::fs_locate(d, {}).dump(), "[]");

  EXPECT_EQ(*tv::fs_abs(d, "C", {}), "/");
  EXPECT_EQ(*tv::fs_abs(d, "c", {"tmp", "x-does-not-exist"}), "/tmp/x-does-not-exist");
  EXPECT_EQ(tv::fs_abs(d, "C", {"a/b"}).message(), "Invalid name: a/b");
}

TEST(FsSpace, ReportsTotalAndFree) {
  TempDir t;
  tv::DriveState d(root_only());
  auto s = tv::fs_space(d, "C", segs(t.path()));
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_GT(s->total, 0u);
  EXPECT_LE(s->free, s->total);
  EXPECT_EQ(tv::to_json(*s).begin().key(), "total");
  EXPECT_EQ(tv::fs_space(d, "C", segs(t / "missing")).message(), "Not found");
  EXPECT_EQ(tv::space_of(std::string("/tmp\0x", 6)).message(), "Invalid path");
}

namespace {

// Waits until the file system's clock has moved past `t`, so that the next
// change of a file gets another status-change time than `t`.
void pass_time(const struct timespec& t) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec > t.tv_sec || (now.tv_sec == t.tv_sec && now.tv_nsec > t.tv_nsec)) return;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
  }
}

struct stat real_stat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

}  // namespace

// The page tells versions of a file apart by what stat tells: the answer
// carries the device, inode and both times to the nanosecond, as text.
TEST(FsStat, CarriesTheFileIdentity) {
  TempDir t;
  tv::DriveState d(root_only());
  std::string f = t / "a.txt";
  put(f, "first");
  struct timespec precise[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), precise, 0), 0);

  tv::Json first = stat_of(d, f);
  struct stat st = real_stat(f);
  EXPECT_EQ(first["mtimeNs"], "1700000000123456789");
  EXPECT_EQ(first["mtime"].get<double>(), 1700000000123.0);
  EXPECT_EQ(first["ino"], std::to_string(st.st_ino));
  EXPECT_EQ(first["dev"], std::to_string(st.st_dev));
  EXPECT_EQ(
      first["ctimeNs"], std::to_string(st.st_ctim.tv_sec) + [&] {
        std::string ns = std::to_string(st.st_ctim.tv_nsec);
        return std::string(9 - ns.size(), '0') + ns;
      }());

  // Rewritten with the same size and the old time put back: only the
  // status-change time tells.
  pass_time(st.st_ctim);
  put(f, "other");
  ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), precise, 0), 0);
  tv::Json kept = stat_of(d, f);
  EXPECT_EQ(kept["size"], first["size"]);
  EXPECT_EQ(kept["mtimeNs"], first["mtimeNs"]);
  EXPECT_EQ(kept["ino"], first["ino"]);
  EXPECT_NE(kept["ctimeNs"], first["ctimeNs"]);

  // Replaced through a rename, as a save does: another inode.
  put(t / "a.txt.part", "other");
  ASSERT_EQ(::utimensat(AT_FDCWD, (t / "a.txt.part").c_str(), precise, 0), 0);
  ASSERT_EQ(::rename((t / "a.txt.part").c_str(), f.c_str()), 0);
  EXPECT_NE(stat_of(d, f)["ino"], kept["ino"]);

  // A listing stays as it was: names, kinds, sizes and times only.
  auto list = tv::fs_list(d, "C", segs(t.path()));
  ASSERT_TRUE(list.ok());
  EXPECT_FALSE((*list)[0].contains("ino"));
}

// A name that is not UTF-8 reaches the page as text that names the same
// file when it comes back: listed, described, located and resolved.
TEST(FsNames, NamesThatAreNotUtf8ComeBackToTheSameFile) {
  TempDir t;
  tv::DriveState d(root_only());
  const std::string mark = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"caf\xE9.txt", "caf" + mark + "E9.txt"},
      {"caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},  // the same name in UTF-8: another file
      {"\xFF\xFE", mark + "FF" + mark + "FE"},
      {mark + "FF", mark + mark + "FF"},  // a real U+FFFD before text that looks escaped
  };
  for (const auto& c : cases) put(t / c.bytes, "bytes of " + c.bytes);

  auto list = tv::fs_list(d, "C", segs(t.path()));
  ASSERT_TRUE(list.ok()) << list.message();
  ASSERT_EQ(list->size(), std::size(cases));
  for (const auto& c : cases) {
    ASSERT_NE(find_named(*list, c.text), nullptr) << c.text;
    std::vector<std::string> path = segs(t.path());
    path.push_back(c.text);
    auto entry = tv::fs_stat(d, "C", path);
    ASSERT_TRUE(entry.ok() && entry->is_object()) << c.text;
    EXPECT_EQ((*entry)["name"], c.text);
    auto real = d.resolve_drive_path("C", path);
    ASSERT_TRUE(real.ok());
    EXPECT_EQ(get(*real), "bytes of " + c.bytes) << c.text;
    EXPECT_EQ(*tv::fs_abs(d, "C", path), t.path() + "/" + c.text);

    // The absolute text (a command-line file, a drop) locates to the same segments.
    tv::Json located = tv::fs_locate(d, {t.path() + "/" + c.text});
    EXPECT_EQ(located[0]["path"], tv::Json(path)) << c.text;
  }
}

// A save asks before it replaces a file reached through a link that was
// pointed elsewhere, or a file whose mode forbids writing: stat names the
// link's final target and the read-only mode.
TEST(FsStat, NamesALinksTargetAndAReadOnlyMode) {
  TempDir t;
  tv::DriveState d(root_only());
  put(t / "a.txt", "a");
  put(t / "b.txt", "b");
  ASSERT_EQ(::symlink("a.txt", (t / "hop").c_str()), 0);
  ASSERT_EQ(::symlink("hop", (t / "link").c_str()), 0);

  tv::Json plain = stat_of(d, t / "a.txt");
  EXPECT_FALSE(plain.contains("target"));
  EXPECT_FALSE(plain.contains("readOnly"));
  EXPECT_EQ(stat_of(d, t / "link")["target"], t / "a.txt") << "the end of the chain";
  ASSERT_EQ(::unlink((t / "hop").c_str()), 0);
  ASSERT_EQ(::symlink("b.txt", (t / "hop").c_str()), 0);
  EXPECT_EQ(stat_of(d, t / "link")["target"], t / "b.txt");

  const struct {
    mode_t mode;
    bool read_only;
  } rows[] = {{0644, false}, {0444, true}, {0400, true}, {0200, false}};
  for (const auto& row : rows) {
    ASSERT_EQ(::chmod((t / "b.txt").c_str(), row.mode), 0);
    tv::Json e = stat_of(d, t / "b.txt");
    EXPECT_EQ(e.value("readOnly", false), row.read_only) << std::oct << row.mode;
    EXPECT_EQ(stat_of(d, t / "link").value("readOnly", false), row.read_only) << "through the link";
  }
  // A folder is never called read-only: a save does not replace it.
  ASSERT_EQ(::mkdir((t / "sub").c_str(), 0555), 0);
  EXPECT_FALSE(stat_of(d, t / "sub").contains("readOnly"));
}
