/*
 * Keeps a JSON backup with one record per file extension and answers the association commands from
 * it, without changing an association. The environment lookup passed in decides where the backup
 * lives; a call works out that path, loads the backup and looks up normalized extensions in it.
 * Only assoc_set writes: it holds one process-wide lock from the load to its last save, so calls
 * in the same process cannot drop each other's records. The other commands read without the lock
 * and rely on the file being replaced by a rename.
 */
#include "assoc/assoc.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace tv {
namespace {

// Two assoc_set calls at once would each write their own view of the file;
// one lock per process keeps every entry.
std::mutex& backup_lock() {
  static std::mutex m;
  return m;
}

std::string os_error(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

// Makes every missing folder of `dir`; 0 or the error number.
int make_folders(const std::string& dir) {
  if (dir.empty()) return 0;
  std::string at;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    // Searching from pos + 1 steps over a leading slash: "/a/b" gives "/a", then "/a/b" when no
    // slash is left.
    pos = dir.find('/', pos + 1);
    at = dir.substr(0, pos);
    if (at.empty()) continue;
    // EEXIST also comes back for a plain file, so the stat below tells a folder from anything
    // else; it follows links, so a link to a folder passes.
    if (mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    struct stat st {};
    if (stat(at.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  }
  return 0;
}

// Writes through a temporary sibling and a rename, so a crash never leaves a torn file.
int write_whole(const std::string& path, const std::string& text) {
  auto slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
  if (int err = make_folders(dir)) return err;
  std::string tmp = path + ".part";
  // The temporary file sits in the target's folder because a rename cannot cross file systems.
  // O_TRUNC clears a leftover from an interrupted run, and O_NOFOLLOW refuses a link under that
  // name.
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno;
  std::size_t done = 0;
  // write may take only part of the text, so the loop goes on from what is done; a signal before
  // any byte is written just repeats the call.
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close(fd);
      unlink(tmp.c_str());
      return err;
    }
    done += static_cast<std::size_t>(n);
  }
  // The text must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (fsync(fd) != 0 || close(fd) != 0) {
    int err = errno;
    unlink(tmp.c_str());
    return err;
  }
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    unlink(tmp.c_str());
    return err;
  }
  return 0;
}

Json null_or(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// The changed list is always empty, as no association is altered; outcomes go into failed as text.
Json result(std::vector<std::string> failed) {
  Json out = Json::object();
  out["changed"] = Json::array();
  out["failed"] = std::move(failed);
  return out;
}

AssocBackup read_at(const std::optional<std::string>& path) { return path ? read_assoc_backup(*path) : AssocBackup{}; }

}  // namespace

// Blanks go before dots, so a blank after the dot stays: ". txt" becomes " txt". Text that is not
// valid UTF-8 is returned trimmed but in its own case, because g_utf8_strdown needs valid input.
std::string normalize_extension(std::string_view ext) {
  std::size_t b = 0;
  std::size_t e = ext.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (b < e && space(ext[b])) ++b;
  while (e > b && space(ext[e - 1])) --e;
  std::string_view t = ext.substr(b, e - b);
  while (!t.empty() && t.front() == '.') t.remove_prefix(1);
  std::string s(t);
  if (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return s;
  gchar* low = g_utf8_strdown(s.data(), static_cast<gssize>(s.size()));
  std::string out(low);
  g_free(low);
  return out;
}

EnvLookup process_env() {
  return [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
  };
}

// The first variable that is set wins. A relative XDG_CONFIG_HOME is passed over in favour of
// HOME, and front() relies on the lookup never returning an empty string.
std::optional<std::string> assoc_backup_path(const EnvLookup& env) {
  if (auto f = env("TORVANE_ASSOC_BACKUP_FILE")) return *f;
  if (auto d = env("TORVANE_DATA_DIR")) return *d + "/file-associations.json";
  if (auto x = env("XDG_CONFIG_HOME"); x && x->front() == '/') return *x + "/torvane/file-associations.json";
  if (auto h = env("HOME")) return *h + "/.config/torvane/file-associations.json";
  return std::nullopt;
}

// One malformed record empties the whole result, including records already read, so callers never
// see part of a backup.
AssocBackup read_assoc_backup(const std::string& path) {
  AssocBackup out;
  std::ifstream in(path, std::ios::binary);
  if (!in) return out;
  std::stringstream buf;
  buf << in.rdbuf();
  Json doc = Json::parse(buf.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return out;
  auto it = doc.find("associations");
  if (it == doc.end() || !it->is_object()) return out;
  for (const auto& [ext, rec] : it->items()) {
    if (!rec.is_object()) return AssocBackup{};
    AssocOriginal o;
    // The outer optional is empty for a value of the wrong type, which rejects the file; the inner
    // one is empty for a missing or null field, which is allowed.
    auto text = [&](const char* k) -> std::optional<std::optional<std::string>> {
      auto f = rec.find(k);
      if (f == rec.end() || f->is_null()) return std::optional<std::string>{};
      if (!f->is_string()) return std::nullopt;
      return std::optional<std::string>{f->get<std::string>()};
    };
    auto prog = text("prog_id");
    auto name = text("handler_name");
    auto had = rec.find("had_value");
    auto at = rec.find("captured_at");
    // Unlike the two texts, these fields are required; a negative or fractional captured_at is
    // rejected.
    if (!prog || !name || had == rec.end() || !had->is_boolean() || at == rec.end() || !at->is_number_unsigned()) {
      return AssocBackup{};
    }
    o.prog_id = *prog;
    o.handler_name = *name;
    o.had_value = had->get<bool>();
    o.captured_at = at->get<std::uint64_t>();
    out[ext] = o;
  }
  return out;
}

std::string assoc_backup_text(const AssocBackup& backup) {
  Json assoc = Json::object();
  for (const auto& [ext, o] : backup) {
    Json rec = Json::object();
    rec["prog_id"] = null_or(o.prog_id);
    rec["had_value"] = o.had_value;
    rec["handler_name"] = null_or(o.handler_name);
    rec["captured_at"] = o.captured_at;
    assoc[ext] = std::move(rec);
  }
  Json doc = Json::object();
  doc["associations"] = std::move(assoc);
  return doc.dump(2);
}

// Gives one record per input in input order, repeats included. Only the backup fields depend on
// the file; the current handler is always reported as null.
Json assoc_status(const std::vector<std::string>& exts, const EnvLookup& env) {
  AssocBackup backup = read_at(assoc_backup_path(env));
  Json out = Json::array();
  for (const auto& raw : exts) {
    std::string ext = normalize_extension(raw);
    auto it = backup.find(ext);
    bool has = it != backup.end();
    Json rec = Json::object();
    rec["ext"] = ext;
    rec["progId"] = nullptr;
    rec["handlerName"] = nullptr;
    rec["isTorvane"] = false;
    rec["backedUp"] = has;
    rec["backupProgId"] = has ? null_or(it->second.prog_id) : Json(nullptr);
    rec["backupHandlerName"] = has ? null_or(it->second.handler_name) : Json(nullptr);
    rec["hadValue"] = has && it->second.had_value;
    out.push_back(std::move(rec));
  }
  return out;
}

Json assoc_set(const std::vector<std::string>& exts, const EnvLookup& env, std::uint64_t now_ms) {
  std::lock_guard lock(backup_lock());
  auto path = assoc_backup_path(env);
  AssocBackup backup = read_at(path);
  std::vector<std::string> failed;
  for (const auto& raw : exts) {
    std::string ext = normalize_extension(raw);
    std::string message = kAssocWindowsOnly;
    // An extension already in the backup keeps its first record. For "txt" and ".TXT" in one call,
    // the first adds the record and saves the whole file, the second finds it and writes nothing;
    // both get a line in failed.
    if (!backup.count(ext)) {
      backup[ext] = AssocOriginal{std::nullopt, false, std::nullopt, now_ms};
      if (!path) {
        message = "Cannot find a folder to store the backup.";
      } else if (int err = write_whole(*path, assoc_backup_text(backup))) {
        message = "Cannot store the backup: " + os_error(err);
      }
    }
    failed.push_back(ext + ": " + message);
  }
  return result(std::move(failed));
}

// Only reads: the records stay in the backup, so repeating the call gives the same answer while
// the file is unchanged.
Json assoc_restore(const std::vector<std::string>& exts, const EnvLookup& env) {
  AssocBackup backup = read_at(assoc_backup_path(env));
  std::vector<std::string> failed;
  for (const auto& raw : exts) {
    std::string ext = normalize_extension(raw);
    failed.push_back(ext + ": " + (backup.count(ext) ? kAssocWindowsOnly : "no backup for this extension"));
  }
  return result(std::move(failed));
}

// Lines follow the map's byte order; with no backup the failed list is empty.
Json assoc_restore_all(const EnvLookup& env) {
  AssocBackup backup = read_at(assoc_backup_path(env));
  std::vector<std::string> failed;
  for (const auto& entry : backup) failed.push_back(entry.first + ": " + kAssocWindowsOnly);
  return result(std::move(failed));
}

}  // namespace tv
