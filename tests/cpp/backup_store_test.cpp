// The backup store: one file per key inside the backups folder whatever the
// key holds, the old backup whole after any failed write, and the folder
// and files private to the user.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "fsio_support.hpp"
#include "backups/backup_store.hpp"
#include "bridge/invoke_handler.hpp"
#include "startup/command_families.hpp"

using namespace tvtest;

namespace {

// Runs the backup store on real files in a temporary folder, first through its own functions and
// then through the command table, so names, contents and modes are checked on disk. SetUp points
// TORVANE_DATA_DIR at a folder that is still missing, so a test begins with no backups and the
// store has to make the whole path itself. The environment and the umask belong to the process, so
// these tests must not run at the same time in one process. Tests that plant or read a file behind
// the store's back get its path from file().
class BackupStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // Under 022 a plain mkdir or open would leave modes 0755 and 0644, so the 0700 and 0600
    // expected later can only come from the store. The call returns the previous mask, which
    // TearDown puts back.
    old_mask_ = ::umask(022);
    data_ = tmp_ / "data";  // does not exist yet
    ::setenv("TORVANE_DATA_DIR", data_.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
  }
  void TearDown() override {
    ::umask(old_mask_);
    ::unsetenv("TORVANE_DATA_DIR");
  }
  std::string folder() const { return data_ + "/backups"; }
  // Uses the store's own naming, so the path follows the escaping: key "a/b" gives
  // backups/vb-a~2fb.txt.
  std::string file(const std::string& key) const { return folder() + "/" + tv::backup_file_name(key); }
  std::vector<std::string> keys() {
    auto k = tv::backup_keys();
    // EXPECT, not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns one. After a failure the caller goes on with an empty list.
    EXPECT_TRUE(k.ok()) << k.message();
    return k.ok() ? *k : std::vector<std::string>{};
  }

  TempDir tmp_;
  std::string data_;
  mode_t old_mask_ = 0;
};

// Takes the place of write(2) and fails as it does, with -1 and errno set; the store's message is
// built from that errno.
ssize_t disk_full(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}
ssize_t half_then_full(int fd, const void* data, std::size_t size) {
  // Static, so the half write happens once in the life of the process; a further test using this
  // writer would see it fail at once.
  static bool wrote = false;
  if (!wrote && size > 1) {
    wrote = true;
    // Really writes to the descriptor, so a torn part file exists when the next call fails. Given
    // the 38 bytes of the test's new text in one call, 19 reach the disk.
    return ::write(fd, data, size / 2);
  }
  errno = ENOSPC;
  return -1;
}
// Fails after the bytes were written: a store that ignored the flush result would put unsaved text
// in place of the old backup.
int flush_fails(int) {
  errno = EIO;
  return -1;
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  // Drops the file type bits. If stat fails, the zeroed struct gives 0, which matches none of the
  // expected modes, so a missing path fails the test.
  return st.st_mode & 0777;
}

}  // namespace

// The escape is "~" and two lower-case hex digits for each byte, so one two-byte letter becomes
// two escapes. "~" has to be escaped itself, or the keys "~2f" and "/" would share one file.
TEST_F(BackupStore, FileNamesEscapeEveryByteOutsideTheKeptSet) {
  struct Case {
    std::string key, name;
  } cases[] = {
      {"u1-2.3_x", "vb-u1-2.3_x.txt"}, {"a/b", "vb-a~2fb.txt"},       {"..", "vb-...txt"}, {"~", "vb-~7e.txt"},
      {"a b", "vb-a~20b.txt"},         {"\xC3\xA9", "vb-~c3~a9.txt"}, {"", "vb-.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tv::backup_file_name(c.key), c.name) << c.key;
    EXPECT_EQ(tv::backup_key_from_file_name(c.name), c.key) << c.name;
  }
}

// A refused name gives nullopt, which differs from the empty key that "vb-.txt" stands for.
// "vb-~ff.txt" is well-formed hex, but its byte is not UTF-8 and so is no key.
TEST_F(BackupStore, NamesThatAreNotBackups) {
  for (std::string name : {"vb-x~zz.txt", "vb-x~4.txt", "vb-x~.txt", "other.txt", "vb-x.txt.part", "vb-~ff.txt",
                           "vb-x.TXT", "vb.txt", "vb-x"}) {
    EXPECT_EQ(tv::backup_key_from_file_name(name), std::nullopt) << name;
  }
  EXPECT_EQ(tv::backup_key_from_file_name("vb-~2F~2f.txt"), "//");  // either case of hex
}

TEST_F(BackupStore, KeysStayInsideTheFolderAndListBackSorted) {
  std::vector<std::string> written = {"a/b", "..", "../../escape", "z", "\xC3\xA9t\xC3\xA9", "B", "~"};
  for (const auto& k : written) ASSERT_TRUE(tv::backup_put(k, "text of " + k).ok()) << k;

  // Every backup is a plain file directly in the folder; nothing above it.
  for (const auto& entry : std::filesystem::directory_iterator(folder())) {
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
  }
  // A key that climbed out of the folder would show as an extra entry in one of these two parents.
  EXPECT_EQ(names_in(data_), std::vector<std::string>{"backups"});
  EXPECT_EQ(names_in(tmp_.path()), std::vector<std::string>{"data"});

  std::vector<std::string> sorted = written;
  // std::string compares bytes as unsigned, so the key starting with 0xC3 comes last, after "~"
  // (0x7E), and "B" comes before "a/b".
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(keys(), sorted);
  for (const auto& k : written) EXPECT_EQ(tv::backup_get(k).value(), "text of " + k);

  // Foreign and malformed files in the folder are skipped.
  put(folder() + "/other.txt", "x");
  put(folder() + "/vb-x~zz.txt", "x");
  put(folder() + "/vb-.txt", "empty key");
  auto listed = keys();
  // Of the three planted files only "vb-.txt" counts: seven keys become eight, and the empty key
  // sorts first.
  EXPECT_EQ(listed.size(), sorted.size() + 1);
  EXPECT_EQ(listed.front(), "");
}

TEST_F(BackupStore, MissingBackupsAreNotErrors) {
  auto got = tv::backup_get("never");
  ASSERT_TRUE(got.ok()) << got.message();
  // The outer result tells failure from success, the inner optional tells absent from present;
  // callers have to check both.
  EXPECT_EQ(*got, std::nullopt);
  EXPECT_TRUE(tv::backup_delete("never").ok());

  ASSERT_TRUE(tv::backup_put("k", "").ok());
  EXPECT_EQ(tv::backup_get("k").value(), std::optional<std::string>(""));  // empty is a text
  ASSERT_TRUE(tv::backup_delete("k").ok());
  EXPECT_EQ(tv::backup_get("k").value(), std::nullopt);
  EXPECT_TRUE(keys().empty());
}

TEST_F(BackupStore, InvalidUtf8ReadsAsReplacementCharacters) {
  // Makes the folder, as the next line writes into it without going through the store.
  ASSERT_TRUE(tv::backup_dir().ok());
  // The literal is split because a "b" straight after \xFF would be read as a third hex digit.
  put(file("bad"), std::string("a\xFF"
                               "b\xC3",
                               4));
  EXPECT_EQ(tv::backup_get("bad").value(),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST_F(BackupStore, FailedWritesKeepTheOldBackupAndLeaveNoPartFile) {
  ASSERT_TRUE(tv::backup_put("k", "old text").ok());
  struct Case {
    const char* what;
    // A null slot leaves that step working, so each case fails at one point only.
    tv::BackupWriter writer;
    std::string error;
  } cases[] = {
      {"disk full at once", {disk_full, nullptr}, "No space left on device (os error 28)"},
      {"disk full half way", {half_then_full, nullptr}, "No space left on device (os error 28)"},
      {"flush fails", {nullptr, flush_fails}, "Input/output error (os error 5)"},
  };
  for (const auto& c : cases) {
    auto r = tv::backup_put("k", "new text that must not replace the old", 0, c.writer);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.message(), c.error) << c.what;
    EXPECT_EQ(get(file("k")), "old text") << c.what;
    // The exact listing also proves that the part file is gone, not merely that the old text
    // survived.
    EXPECT_EQ(names_in(folder()), std::vector<std::string>{"vb-k.txt"}) << c.what;
  }
}

TEST_F(BackupStore, FolderAndFilesArePrivateUnderUmask022) {
  ASSERT_TRUE(tv::backup_put("k", "secret").ok());
  EXPECT_EQ(mode_of(folder()), 0700u);
  // The data folder did not exist either, so the store made it and must keep it private too.
  EXPECT_EQ(mode_of(data_), 0700u);
  EXPECT_EQ(mode_of(file("k")), 0600u);

  // A part file a crash left readable to others does not pass its mode on.
  put(file("j") + ".part", "torn");
  ::chmod((file("j") + ".part").c_str(), 0644);
  // Opening an existing file keeps its mode, so writing into the leftover part file and renaming
  // it would publish a 0644 backup.
  ASSERT_TRUE(tv::backup_put("j", "whole").ok());
  EXPECT_EQ(mode_of(file("j")), 0600u);

  // A folder an earlier run left open is closed up.
  ::chmod(folder().c_str(), 0755);
  ASSERT_TRUE(tv::backup_dir().ok());
  EXPECT_EQ(mode_of(folder()), 0700u);
}

TEST_F(BackupStore, ListingRemovesPartFilesLeftByACrash) {
  ASSERT_TRUE(tv::backup_put("k", "kept").ok());
  put(file("k") + ".part", "torn");
  put(file("other") + ".part", "torn");
  put(folder() + "/notes.part", "not ours");
  // The clean-up is a side effect of listing, so this call has to come before the look at the
  // folder. A part file goes even when its key has no finished backup; "notes.part" stays because
  // it lacks the "vb-" form.
  EXPECT_EQ(keys(), std::vector<std::string>{"k"});
  EXPECT_EQ(names_in(folder()), (std::vector<std::string>{"notes.part", "vb-k.txt"}));
  EXPECT_EQ(tv::backup_get("k").value(), "kept");
}

TEST_F(BackupStore, WhereTheFolderIs) {
  std::string xdg = tmp_ / "xdg";
  ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  // TORVANE_DATA_DIR wins over XDG_DATA_HOME and gets no "Torvane" level of its own.
  EXPECT_EQ(tv::backup_dir().value(), data_ + "/backups");
  EXPECT_TRUE(std::filesystem::is_directory(data_ + "/backups"));

  // Empty or relative: ignored like XDG_DATA_HOME.
  for (const char* value : {"", "relative/dir"}) {
    ::setenv("TORVANE_DATA_DIR", value, 1);
    EXPECT_EQ(tv::backup_dir().value(), xdg + "/Torvane/backups") << value;
  }
  ::setenv("XDG_DATA_HOME", "relative", 1);
  std::string home = tmp_ / "home";
  ::setenv("HOME", home.c_str(), 1);
  // TORVANE_DATA_DIR still holds "relative/dir" from the loop, so both variables are ignored and
  // HOME decides.
  EXPECT_EQ(tv::backup_dir().value(), home + "/.local/share/Torvane/backups");

  // A folder that cannot be made is the error.
  put(tmp_ / "file", "x");
  ::setenv("TORVANE_DATA_DIR", (tmp_ / "file").c_str(), 1);
  auto r = tv::backup_put("k", "x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "Not a directory (os error 20)");
}

TEST_F(BackupStore, ThroughTheCommandTable) {
  tv::CommandTable table = tv::build_command_table();
  tv::AppState state;
  // Goes the way of a page call: named arguments, handler from the table, guarded run, then the
  // reply, whose data is JSON text.
  auto call = [&](const std::string& name, tv::Json args) {
    auto a = tv::Args::named(name, std::move(args));
    return tv::to_reply(tv::run_guarded(*table.find(name), a, state));
  };
  EXPECT_EQ(call("backup_get", {{"key", "a/b"}}).data, "null");
  EXPECT_EQ(call("backup_put", {{"key", "a/b"}, {"text", "x\ny"}}).data, "null");
  EXPECT_EQ(call("backup_get", {{"key", "a/b"}}).data, "\"x\\ny\"");
  EXPECT_EQ(call("backup_keys", tv::Json::object()).data, "[\"a/b\"]");
  EXPECT_EQ(call("backup_delete", {{"key", "a/b"}}).data, "null");
  // Deleting a key that is already gone answers like the first delete.
  EXPECT_EQ(call("backup_delete", {{"key", "a/b"}}).data, "null");
  EXPECT_EQ(call("backup_keys", tv::Json::object()).data, "[]");
}

TEST_F(BackupStore, ARawPutCarriesTheTextAsBytesAndTheKeyInItsHeader) {
  tv::CommandTable table = tv::build_command_table();
  tv::AppState state;
  auto raw = [&](const std::string& text, std::optional<std::string> header) {
    tv::Headers headers;
    // With no header given the entry is left out altogether, which is a different case from an
    // empty value.
    if (header) headers["x-qm"] = *header;
    tv::Bytes bytes(text.begin(), text.end());
    auto a = tv::Args::raw("backup_put", tv::SharedBytes(std::move(bytes)), headers);
    return tv::to_reply(tv::run_guarded(*table.find("backup_put"), a, state));
  };
  auto get = [&](const std::string& key) {
    auto a = tv::Args::named("backup_get", {{"key", key}});
    return tv::to_reply(tv::run_guarded(*table.find("backup_get"), a, state)).data;
  };
  // Quotes, line ends, a tab, a backslash and multi-byte letters: a body decoded or escaped on its
  // way to the file would come back changed.
  const std::string text = "line \"one\"\n\xc3\xa9t\xc3\xa9 \xe2\x82\xac\r\n\t\\ end";
  EXPECT_EQ(raw(text, "%7B%22key%22%3A%22r%2F1%22%7D").data, "null");  // {"key":"r/1"}
  EXPECT_EQ(get("r/1"), tv::Json(text).dump());
  EXPECT_EQ(raw("", "%7B%22key%22%3A%22r%2F1%22%7D").data, "null");
  EXPECT_EQ(get("r/1"), "\"\"");

  // A faulty call of the page is refused and leaves the backup as it was.
  ASSERT_EQ(raw("kept", "%7B%22key%22%3A%22r%2F1%22%7D").data, "null");
  for (const auto& [body, header, why] : std::vector<std::tuple<std::string, std::optional<std::string>, std::string>>{
           {"x", std::nullopt, "Missing x-qm header"},
           {"x", "not json", "missing required key key"},
           {"x", "%7B%22key%22%3A3%7D", "key"},
           {"bad \xff byte", "%7B%22key%22%3A%22r%2F1%22%7D", "the raw text is not UTF-8"},
       }) {
    auto reply = raw(body, header);
    EXPECT_NE(reply.data, "null") << why;
    // A refusal is recognised by its sentence, so each faulty call must fail for its own reason.
    EXPECT_NE(reply.data.find(why), std::string::npos) << reply.data;
  }
  EXPECT_EQ(get("r/1"), "\"kept\"");
}

TEST_F(BackupStore, ABackupKeepsTheTimeThePageGaveIt) {
  tv::CommandTable table = tv::build_command_table();
  tv::AppState state;
  auto raw = [&](const std::string& text, const std::string& header_json) {
    tv::Bytes bytes(text.begin(), text.end());
    tv::Headers headers{{"x-qm", header_json}};
    auto a = tv::Args::raw("backup_put", tv::SharedBytes(std::move(bytes)), headers);
    return tv::to_reply(tv::run_guarded(*table.find("backup_put"), a, state)).data;
  };
  auto get = [&](tv::Json args) {
    auto a = tv::Args::named("backup_get", std::move(args));
    return tv::to_reply(tv::run_guarded(*table.find("backup_get"), a, state)).data;
  };
  // {"key":"t","time":1700000000123}: the time to the millisecond, the file plain text.
  ASSERT_EQ(raw("stamped", "%7B%22key%22%3A%22t%22%2C%22time%22%3A1700000000123%7D"), "null");
  EXPECT_EQ(get({{"key", "t"}, {"time", true}}), R"({"text":"stamped","time":1700000000123})");
  EXPECT_EQ(get({{"key", "t"}}), "\"stamped\"");
  EXPECT_EQ(get({{"key", "none"}, {"time", true}}), "null");
  // Qualified because the lambda above hides the helper of the same name. The file holds the bare
  // text, so the time is not stored in its content.
  EXPECT_EQ(tvtest::get(file("t")), "stamped");

  // A put without a time (an older page) is stamped with the time of the write.
  const auto before =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  ASSERT_EQ(raw("plain", "%7B%22key%22%3A%22t%22%7D"), "null");
  auto found = tv::backup_get_stamped("t");
  ASSERT_TRUE(found.ok() && found->has_value());
  EXPECT_EQ((*found)->text, "plain");
  // The earlier stamp of 1700000000123 would fail here, so an overwrite does not inherit the old
  // time. The second of slack allows for a coarser file clock.
  EXPECT_GE((*found)->time_ms, before - 1000);
}
