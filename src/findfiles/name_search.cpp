/*
 * Walks a folder tree depth-first from an explicit stack and gathers the entries whose names match
 * or, with a needle, the matching regular files whose contents hold it. fs_search prepares the
 * start path, patterns and lower-cased needle once; each folder is then opened, checked against
 * the pseudo mounts, listed, sorted and matched while its subfolders are stacked. Cancelling, or
 * reaching the hit limit, ends the walk with the hits so far, not with an error.
 */
#include "findfiles/name_search.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "core/name_text.hpp"
#include "core/utf8.hpp"
#include "findfiles/patterns.hpp"
#include "findfiles/special_fs.hpp"
#include "findfiles/text_case.hpp"
#include "fsops/tree_dir_stream.hpp"

namespace tv {

namespace {

// `dev` is the device of the parent folder, so that a change of file system shows on entry; the
// start has no parent and sets `is_root` instead.
struct Pending {
  std::string path;
  std::vector<std::string> segments;
  dev_t dev = 0;
  bool is_root = false;
};

struct Entry {
  std::string name;
  unsigned char type;
};

// The needle must have gone through lower_full_utf8 as well, since the two are compared byte by
// byte. A file that cannot be opened or read counts as no match.
bool file_contains(int dir_fd, const char* name, const std::string& lowered_needle) {
  struct stat st {};
  UniqueFd fd = open_regular_at(dir_fd, name, st);
  if (!fd) return false;
  if (static_cast<std::uint64_t>(st.st_size) > kSearchLargest) return false;
  std::string bytes;
  // One byte past the limit shows a file that grew beyond it.
  if (!read_up_to(fd.get(), bytes, kSearchLargest + 1, static_cast<std::size_t>(st.st_size))) return false;
  if (bytes.size() > kSearchLargest) return false;
  std::string text = lower_full_utf8(bytes);
  return ::memmem(text.data(), text.size(), lowered_needle.data(), lowered_needle.size()) != nullptr;
}

}  // namespace

Json to_json(const std::vector<SearchHit>& hits) {
  Json out = Json::array();
  for (const auto& h : hits) out.push_back(Json{{"path", h.path}, {"isDir", h.is_dir}});
  return out;
}

Result<std::vector<SearchHit>> fs_search(AppState& st, const SearchRequest& request) {
  OperationScope scope(st.ops, request.op);
  TV_TRY(std::string root, st.drives.resolve_drive_path(request.drive, request.path));
  NamePatterns patterns = parse_patterns(request.pattern);
  std::optional<std::string> needle;
  if (request.needle && !request.needle->empty()) needle = lower_full_utf8(*request.needle);
  PseudoMounts mounts = PseudoMounts::read();

  std::vector<SearchHit> hits;
  std::vector<Pending> stack;
  stack.push_back({root, request.path, 0, true});
  std::uint64_t folders = 0;
  while (!stack.empty()) {
    Pending folder = std::move(stack.back());
    stack.pop_back();
    if (scope.cancelled() || hits.size() >= kSearchHitLimit) break;
    ++folders;
    if (folders % 16 == 1) request.progress.send(Json{{"dir", folder.segments}, {"hits", hits.size()}});

    DirStream dir = open_walk_dir(folder.path, folder.is_root);
    if (!dir) continue;
    int fd = ::dirfd(dir.get());
    struct stat ds {};
    if (::fstat(fd, &ds) != 0) continue;
    // A folder on its parent's device is covered by the parent's own check, so only the start and
    // device changes are tested.
    if ((folder.is_root || ds.st_dev != folder.dev) && mounts.is_pseudo(fd, ds.st_dev)) continue;

    std::vector<Entry> entries;
    while (dirent* ent = ::readdir(dir.get())) {
      const char* name = ent->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      entries.push_back({name, ent->d_type});
    }
    // Gives one folder's hits a fixed order. The stack reverses it for subfolders: of a and b, b
    // is walked first.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    for (const auto& e : entries) {
      bool is_dir = e.type == DT_DIR;
      // Some file systems leave the type out; not following links keeps a link to a folder from
      // being entered.
      if (e.type == DT_UNKNOWN) {
        struct stat es {};
        if (::fstatat(fd, e.name.c_str(), &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
        is_dir = S_ISDIR(es.st_mode);
      }
      std::vector<std::string> segments = folder.segments;
      segments.push_back(name_to_text(e.name));
      if (wildcard_match(patterns, e.name)) {
        if (!needle) hits.push_back({segments, is_dir});
        else if (!is_dir && file_contains(fd, e.name.c_str(), *needle)) hits.push_back({segments, false});
      }
      if (hits.size() >= kSearchHitLimit) break;
      if (is_dir) {
        std::string child = folder.path;
        // A start of "/" already ends in a slash.
        if (child.back() != '/') child.push_back('/');
        child.append(e.name);
        stack.push_back({std::move(child), std::move(segments), ds.st_dev, false});
      }
    }
    if (hits.size() >= kSearchHitLimit) break;
  }
  return hits;
}

}  // namespace tv
