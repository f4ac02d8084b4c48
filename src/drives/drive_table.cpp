/*
 * Gives drive letters to folders and translates between drive paths and system paths in both
 * directions. C is "/", the volumes found in the candidate folders get D to Z in sorted order, and
 * saved network shares keep their own letters where these are still free. Lookups read a stored
 * table that is built on first need and replaced as a whole by each rebuild, so a volume's letter
 * can change. One mutex guards the table and another the shares; a rebuild takes them in that
 * order.
 */
#include "drive_table.hpp"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/paths.hpp"
#include "core/name_text.hpp"
#include "core/utf8.hpp"

namespace tv {

Json to_json(const DrivePath& p) {
  Json j = Json::object();
  j["drive"] = p.drive;
  j["path"] = p.path;
  return j;
}

Json to_json(const DriveInfo& d) {
  Json j = Json::object();
  j["id"] = d.id;
  j["root"] = d.root;
  j["label"] = d.label;
  j["kind"] = d.kind;
  return j;
}

namespace {

const char* env(const char* name) { return std::getenv(name); }

// realpath allocates its answer with malloc, hence the free deleter. Nothing comes back when the
// path cannot be resolved, for example because it does not exist.
std::optional<std::string> canonical(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Names in a folder, "." and ".." left out; nothing when it cannot be listed.
std::optional<std::vector<std::string>> list_names(const std::string& folder, bool first_only = false) {
  DirHandle dir(opendir(folder.c_str()));
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir.get())) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(std::move(name));
    if (first_only) break;
  }
  return names;
}

std::string join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Orders by components, not by raw text, where "-" sorts before "/": "/mnt/a/b" comes before
// "/mnt/a-b" here. This order decides which volume gets which letter.
bool component_less(const std::string& a, const std::string& b) {
  auto ca = path_components(a), cb = path_components(b);
  return std::lexicographical_compare(ca.begin(), ca.end(), cb.begin(), cb.end());
}

std::map<std::string, std::string> load_shares(const std::optional<std::string>& file) {
  std::map<std::string, std::string> shares;
  if (!file) return shares;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return shares;
  std::stringstream buffer;
  buffer << in.rdbuf();
  Json parsed = Json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return shares;
  for (const auto& [key, value] : parsed.items()) {
    // One value that is not a string voids the whole file, whereas a bad key or path below costs
    // only its own entry.
    if (!value.is_string()) return {};
  }
  for (const auto& [key, value] : parsed.items()) {
    if (key.size() != 1 || key[0] < 'A' || key[0] > 'Z') continue;
    std::string text = value.get<std::string>();
    // Only the form is checked and the text is kept as written. Since slashes count as backslashes
    // there, "//host/share" passes and can also name a folder on this system.
    if (!parse_share_path(text)) continue;
    // Taken literally, a share root that is not an absolute folder here would
    // resolve paths against the working folder: such a share is no drive.
    struct stat st {};
    if (text.empty() || text[0] != '/' || stat(text.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    shares[key] = text;
  }
  return shares;
}

}  // namespace

std::optional<std::string> data_dir() {
  // This variable is taken as it is, with no "Torvane" folder added.
  if (const char* d = env("TORVANE_DATA_DIR"); d && *d) return std::string(d);
  if (const char* x = env("XDG_DATA_HOME"); x && x[0] == '/') return join(x, "Torvane");
  std::string home;
  if (const char* h = env("HOME"); h && *h) {
    home = h;
  } else if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    home = pw->pw_dir;
  } else {
    return std::nullopt;
  }
  return join(join(home, ".local/share"), "Torvane");
}

// When USER is unset, empty or not UTF-8, /mnt is the only folder searched. The flag set for /mnt
// leaves out the empty folders in it.
DriveSources DriveSources::from_environment() {
  DriveSources s;
  const char* user = env("USER");
  if (user && *user && is_valid_utf8(user)) {
    s.candidates.push_back({join("/media", user), false});
    s.candidates.push_back({join("/run/media", user), false});
  }
  s.candidates.push_back({"/mnt", true});
  if (auto dir = data_dir()) s.shares_file = join(*dir, "unc-shares.json");
  return s;
}

DriveSources DriveState::sources() const { return custom_ ? sources_ : DriveSources::from_environment(); }

// Reduces a share path to its first two names: "//host/share/dir" becomes "\\host\share", and so
// does "\\?\UNC\host\share". Other paths that begin with "\\?\" or "\\.\" are refused, as is a
// path with fewer than two names.
std::optional<std::string> parse_share_path(const std::string& text) {
  std::string s = text;
  std::replace(s.begin(), s.end(), '/', '\\');
  std::string rest;
  if (s.rfind("\\\\?\\UNC\\", 0) == 0) {
    rest = s.substr(8);
  } else if (s.rfind("\\\\", 0) == 0 && s.rfind("\\\\?\\", 0) != 0 && s.rfind("\\\\.\\", 0) != 0) {
    rest = s.substr(2);
  } else {
    return std::nullopt;
  }
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i <= rest.size()) {
    std::size_t j = rest.find('\\', i);
    if (j == std::string::npos) j = rest.size();
    if (j > i) pieces.push_back(rest.substr(i, j - i));
    i = j + 1;
  }
  if (pieces.size() < 2) return std::nullopt;
  return "\\\\" + pieces[0] + "\\" + pieces[1];
}

std::vector<DriveInfo> DriveState::build_drive_table() {
  DriveSources src = sources();
  auto root_canonical = canonical(src.root);

  std::vector<std::string> taken;
  for (const auto& candidate : src.candidates) {
    auto names = list_names(candidate.folder);
    if (!names) continue;
    for (const auto& name : *names) {
      std::string full = join(candidate.folder, name);
      struct stat st {};
      if (stat(full.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
      auto real = canonical(full);
      // Skips a folder that resolves to the root itself, such as a link to it. If neither can be
      // resolved they count as equal and the folder is skipped too.
      if (real ? (root_canonical && *real == *root_canonical) : !root_canonical) continue;
      if (candidate.needs_content) {
        auto inside = list_names(full, true);
        if (!inside || inside->empty()) continue;
      }
      taken.push_back(full);
    }
  }
  std::sort(taken.begin(), taken.end(), component_less);
  // D to Z are 23 letters; volumes beyond them in sorted order get no drive.
  if (taken.size() > 23) taken.resize(23);

  std::vector<DriveInfo> drives;
  drives.push_back({"C", "/", "", "root"});
  char letter = 'D';
  for (const auto& path : taken) {
    drives.push_back({std::string(1, letter++), name_to_text(path), name_to_text(file_name_of(path)), "volume"});
  }

  // The folders were scanned before this lock, so lookups do not wait for that scan.
  std::lock_guard<std::mutex> table_lock(table_mutex_);
  table_.clear();
  table_["C"] = "/";
  // The table keeps the path's own bytes from taken, while drives holds the text form for display.
  // The index is one off because drives starts with C.
  for (std::size_t i = 1; i < drives.size(); ++i) table_[drives[i].id] = taken[i - 1];
  {
    std::lock_guard<std::mutex> shares_lock(shares_mutex_);
    // Once shares_ holds a value, even an empty map, the file is not read again here.
    if (!shares_) shares_ = load_shares(src.shares_file);
    for (const auto& [id, share] : *shares_) {
      // A volume that already has the letter wins, and the share is left out of both the table and
      // the answer.
      if (table_.count(id)) continue;
      table_[id] = share;
      drives.push_back({id, share, share, "network"});
    }
  }
  return drives;
}

Result<std::string> DriveState::resolve_drive_path(const std::string& drive, const std::vector<std::string>& segments) {
  std::string id = drive;
  for (char& c : id) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (id.size() != 1 || id[0] < 'A' || id[0] > 'Z') return fail("Bad drive");

  auto lookup = [&]() -> std::optional<std::string> {
    std::lock_guard<std::mutex> lock(table_mutex_);
    auto it = table_.find(id);
    if (it == table_.end()) return std::nullopt;
    return it->second;
  };
  auto root = lookup();
  // An unknown letter causes one rebuild, so a volume that appeared since the last one can be
  // found. The lookup has released its lock by now, which it must, as the rebuild takes the same
  // mutex.
  if (!root) {
    (void)build_drive_table();
    root = lookup();
  }
  if (!root) return fail("The system cannot find the drive specified (" + id + ":).");

  // Built in place, and given up as soon as it outgrows what the system
  // accepts as a path: a million segments cost no more than the first few
  // thousand.
  std::string path = *root;
  for (const auto& segment : segments) {
    // Each segment must be a single name: ".." or a slash could lead out of the drive's folder,
    // and a NUL would end the path early in system calls.
    if (segment.empty() || segment == ".." || segment.find('/') != std::string::npos ||
        segment.find('\0') != std::string::npos) {
      return fail("Invalid name: " + segment);
    }
    if (segment == ".") continue;
    if (path.empty() || path.back() != '/') path += '/';
    path += text_to_name(segment);
    // PATH_MAX counts the terminating NUL, so a path of exactly that many bytes is already too
    // long.
    if (path.size() >= PATH_MAX) return fail(kPathTooLong);
  }
  return path;
}

Result<DrivePath> DriveState::locate_on_drive(const std::string& path) {
  bool empty;
  {
    std::lock_guard<std::mutex> lock(table_mutex_);
    empty = table_.empty();
  }
  if (empty) (void)build_drive_table();

  std::map<std::string, std::string> table;
  {
    std::lock_guard<std::mutex> lock(table_mutex_);
    // The search runs on a copy, so the mutex is not held meanwhile and best can point into a map
    // that no rebuild changes.
    table = table_;
  }
  auto target = path_components(path);
  const std::pair<const std::string, std::string>* best = nullptr;
  std::size_t best_parts = 0;
  for (const auto& entry : table) {
    auto root = path_components(entry.second);
    // Whole components must match, so "/media/al" is no root of "/media/alice/x".
    if (root.size() > target.size() || !std::equal(root.begin(), root.end(), target.begin())) continue;
    // The longest root wins: "/mnt/disk/x" lies under both "/" and "/mnt/disk", and the second
    // gives the path "x". Between equal roots the earlier letter stays.
    if (!best || entry.second.size() > best->second.size()) {
      best = &entry;
      best_parts = root.size();
    }
  }
  if (!best) return fail(path + " is not on a known drive.");

  DrivePath out{best->first, {}};
  for (std::size_t i = best_parts; i < target.size(); ++i) {
    const std::string& part = target[i];
    if (part == "..") {
      // At the drive's root ".." has no effect, so the answer stays on the chosen drive.
      if (!out.path.empty()) out.path.pop_back();
    } else if (part != "." && part != "/") {
      out.path.push_back(name_to_text(part));
    }
  }
  return out;
}

}  // namespace tv
