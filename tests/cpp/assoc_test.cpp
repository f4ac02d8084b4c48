// File associations on this platform: normalisation, where the backup lives,
// the byte-exact backup file, the sentences, and two writers at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "assoc/assoc.hpp"

using namespace tv;
namespace fs = std::filesystem;

namespace {

// The lambda keeps its own copy of the map, so a test can pass a temporary and call the result
// later. An empty value comes back as nullopt, so the empty-variable case in the Precedence test
// is settled here, before assoc_backup_path sees it.
EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end() || it->second.empty()) return std::nullopt;
    return it->second;
  };
}

// Binary mode keeps every byte as stored, which the exact comparisons rely on. A file that can't
// be opened reads as an empty string, not as an error.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives a test its own directory and removes the whole tree when the test's scope ends, even after
// failed expectations. Don't copy it: both copies would remove the same path.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp overwrites the X's in place, so this has to be a writable array rather than a
    // pointer to a literal.
    char tmpl[] = "/tmp/tv-assoc-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
};

TEST(AssocNormalize, TrimDotsAndFullLowerCase) {
  // Whitespace has to go before the leading dots: in " .TXT" the space would otherwise shield the
  // dot. Inner dots stay, as in "tar.gz". The non-ASCII case grows from two bytes to three, so
  // lower-casing can't work byte by byte in place.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" .TXT", "txt"},
      {"..md", "md"},
      {"TXT", "txt"},
      {"\t.Tar.GZ \n", "tar.gz"},
      {"\xC4\xB0", "i\xCC\x87"},  // İ lower-cases to i + combining dot above
      {"", ""},
      {"...", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(normalize_extension(in), want) << in;
}

TEST(AssocPath, Precedence) {
  // Most cases set a winner together with a lower-ranked variable, so they check the order and not
  // just the lookup. The explicit file is used as given, while the config folders also gain a
  // "torvane" level.
  EXPECT_EQ(assoc_backup_path(env_of({{"TORVANE_ASSOC_BACKUP_FILE", "/b/f.json"}, {"TORVANE_DATA_DIR", "/d"}})),
            "/b/f.json");
  EXPECT_EQ(assoc_backup_path(env_of({{"TORVANE_DATA_DIR", "/d"}, {"XDG_CONFIG_HOME", "/x"}})),
            "/d/file-associations.json");
  EXPECT_EQ(assoc_backup_path(env_of({{"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}})),
            "/x/torvane/file-associations.json");
  EXPECT_EQ(assoc_backup_path(env_of({{"XDG_CONFIG_HOME", "rel"}, {"HOME", "/h"}})),
            "/h/.config/torvane/file-associations.json");  // a relative XDG_CONFIG_HOME is ignored
  EXPECT_EQ(assoc_backup_path(env_of({{"TORVANE_ASSOC_BACKUP_FILE", ""}, {"HOME", "/h"}})),
            "/h/.config/torvane/file-associations.json");  // empty counts as unset
  EXPECT_EQ(assoc_backup_path(env_of({})), std::nullopt);
}

TEST(AssocSet, WritesTheBackupByteForByteAndKeepsTheFirstCapture) {
  TempDir dir;
  // Neither "a" nor "b" exists yet, so assoc_set has to create the parent folders.
  fs::path file = dir.path / "a/b/backup.json";
  auto env = env_of({{"TORVANE_ASSOC_BACKUP_FILE", file.string()}});
  // The backup is stored even though the association change itself then fails. Failures follow
  // argument order (txt, md), whereas the file is sorted by key (md, txt).
  Json first = assoc_set({"TXT", ".md"}, env, 1700000000000);
  EXPECT_EQ(
      first.dump(),
      R"({"changed":[],"failed":["txt: File associations are only available on Windows.","md: File associations are only available on Windows."]})");
  const std::string want =
      "{\n  \"associations\": {\n    \"md\": {\n      \"prog_id\": null,\n      \"had_value\": false,\n"
      "      \"handler_name\": null,\n      \"captured_at\": 1700000000000\n    },\n    \"txt\": {\n"
      "      \"prog_id\": null,\n      \"had_value\": false,\n      \"handler_name\": null,\n"
      "      \"captured_at\": 1700000000000\n    }\n  }\n}";
  EXPECT_EQ(read_file(file), want);
  // The later timestamp must not reach the file: a second capture would overwrite the state saved
  // before the first change.
  Json again = assoc_set({"txt"}, env, 1800000000000);
  EXPECT_EQ(again["failed"][0], "txt: File associations are only available on Windows.");
  EXPECT_EQ(read_file(file), want);
  EXPECT_FALSE(fs::exists(file.string() + ".part"));

  // "TXT" and "txt" normalise to the same extension but still get a row each, so three inputs give
  // three rows.
  Json status = assoc_status({"TXT", "png", "txt"}, env);
  EXPECT_EQ(
      status[0].dump(),
      R"({"ext":"txt","progId":null,"handlerName":null,"isTorvane":false,"backedUp":true,"backupProgId":null,"backupHandlerName":null,"hadValue":false})");
  EXPECT_EQ(status[1]["backedUp"], false);
  EXPECT_EQ(status.size(), 3u);

  EXPECT_EQ(
      assoc_restore({"png", "md"}, env).dump(),
      R"({"changed":[],"failed":["png: no backup for this extension","md: File associations are only available on Windows."]})");
  // md still appears after its failed restore above, so a failure must leave the entry in the
  // backup.
  EXPECT_EQ(
      assoc_restore_all(env).dump(),
      R"({"changed":[],"failed":["md: File associations are only available on Windows.","txt: File associations are only available on Windows."]})");
}

TEST(AssocSet, EmptyStatusWithoutBackupAndNoFolder) {
  auto none = env_of({});
  Json status = assoc_status({"TXT", ".md"}, none);
  EXPECT_EQ(status[0]["ext"], "txt");
  EXPECT_EQ(status[1]["ext"], "md");
  EXPECT_EQ(status[1]["backedUp"], false);
  // With nowhere to store a backup, the set stops with this reason instead of the platform
  // message.
  EXPECT_EQ(assoc_set({"txt"}, none, 1)["failed"][0], "txt: Cannot find a folder to store the backup.");
  EXPECT_EQ(assoc_restore_all(none).dump(), R"({"changed":[],"failed":[]})");
}

TEST(AssocSet, InvalidJsonCountsAsEmptyAndIsReplaced) {
  TempDir dir;
  fs::path file = dir.path / "backup.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // assoc_status reads it.
  std::ofstream(file) << "{not json";
  auto env = env_of({{"TORVANE_ASSOC_BACKUP_FILE", file.string()}});
  EXPECT_EQ(assoc_status({"txt"}, env)[0]["backedUp"], false);
  assoc_set({"txt"}, env, 5);
  EXPECT_EQ(read_assoc_backup(file.string()).count("txt"), 1u);
}

TEST(AssocSet, AParentThatIsAFileIsReportedAndLeavesNoTemporary) {
  TempDir dir;
  std::ofstream(dir.path / "file") << "x";
  fs::path file = dir.path / "file/backup.json";
  Json out = assoc_set({"txt"}, env_of({{"TORVANE_ASSOC_BACKUP_FILE", file.string()}}), 5);
  EXPECT_EQ(out["failed"][0], "txt: Cannot store the backup: Not a directory (os error 20)");
  // Listing the folder catches a leftover temporary under any name, not only ".part".
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"file"});
}

// Each call adds one entry to a shared file, so unserialised writers could load the same contents
// and the later save would drop the other's entry.
TEST(AssocSet, TwoWritersAtOnceKeepEveryEntry) {
  TempDir dir;
  fs::path file = dir.path / "backup.json";
  auto env = env_of({{"TORVANE_ASSOC_BACKUP_FILE", file.string()}});
  std::vector<std::thread> writers;
  for (int t = 0; t < 2; ++t) {
    // t is captured by value because the loop changes it while the thread runs. The names e0_0 to
    // e1_49 never collide, giving 2 * 50 = 100 entries.
    writers.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) assoc_set({"e" + std::to_string(t) + "_" + std::to_string(i)}, env, 1);
    });
  }
  // Joining comes before the count, and before env and the folder, which the threads use, are
  // destroyed.
  for (auto& w : writers) w.join();
  EXPECT_EQ(read_assoc_backup(file.string()).size(), 100u);
}

}  // namespace
