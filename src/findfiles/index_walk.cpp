/*
 * Lists a folder tree level by level with a few threads and streams the listings to a sink in
 * batches. Within a level the threads claim folders through a shared counter, store each listing
 * in its own slot and add a copy to a batch guarded by a mutex. When they have all joined, the
 * main thread counts the files and builds the next level from the slots. Folder ids come from one
 * counter for the whole walk, so a subfolder's id is known to the receiver before its own listing
 * arrives.
 */
#include "findfiles/index_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/name_text.hpp"
#include "fsops/tree_dir_stream.hpp"

namespace tv {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_in_any_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

struct Pending {
  std::uint64_t id;
  std::string path;  // real path
  unsigned depth;
};

struct Listed {
  IndexListing listing;
  // Paths are built from these bytes, since the text form of a name need not lead back to the same
  // file.
  std::vector<std::string> raw;  // the subfolders' names as bytes, beside listing.folders
};

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

enum class Kind { file, folder, none };

// What the entry counts as: a folder, a file (anything that is not a
// folder, a link to a file, a broken link), or nothing (a link to a folder).
Kind kind_of(int dir_fd, const char* name, unsigned char type) {
  struct stat st {};
  // Some file systems do not report a type, so it is looked up without following links. If that
  // fails the entry still counts as a file.
  if (type == DT_UNKNOWN) {
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::file;
    if (S_ISDIR(st.st_mode)) return Kind::folder;
    if (!S_ISLNK(st.st_mode)) return Kind::file;
    type = DT_LNK;
  }
  if (type == DT_DIR) return Kind::folder;
  if (type != DT_LNK) return Kind::file;
  // The link is followed here only to learn what it points at; a broken one fails the call and
  // counts as a file.
  if (::fstatat(dir_fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode)) return Kind::none;
  return Kind::file;
}

bool is_ascii(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void sort_by_name(std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::size_t>> keyed;
  keyed.reserve(names.size());
  // Each key is built once and carries its index, so the names can be moved into place after
  // sorting and equal keys keep their order.
  for (std::size_t i = 0; i < names.size(); ++i) keyed.emplace_back(natural_sort_key(names[i]), i);
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (auto& k : keyed) sorted.push_back(std::move(names[k.second]));
  names.swap(sorted);
}

Listed list_one(const Pending& folder, const IndexWalkOptions& options, std::atomic<std::uint64_t>& next_id) {
  Listed out;
  out.listing.id = folder.id;
  // The workspace folder itself may be a link; nothing below it is followed.
  DirStream dir = folder.id == 0 ? DirStream(::opendir(folder.path.c_str())) : open_dir_at(AT_FDCWD, folder.path);
  // `ok` is still false here, which tells the receiver that the folder could not be listed.
  if (!dir) return out;
  out.listing.ok = true;
  int fd = ::dirfd(dir.get());
  // At the depth limit files are still listed but no subfolder is reported, so the next level gets
  // nothing from this folder.
  bool deeper = folder.depth < options.max_depth;
  std::vector<std::string> subfolders;
  while (dirent* d = ::readdir(dir.get())) {
    const char* raw = d->d_name;
    if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
    Kind kind = kind_of(fd, raw, d->d_type);
    if (kind == Kind::file) {
      out.listing.files.push_back(name_to_text(raw));
    } else if (kind == Kind::folder && deeper) {
      if (index_enters(raw, options.skip)) subfolders.emplace_back(raw);
    }
  }
  // In the page's order when every name is ASCII, so the page need not
  // sort; the folders it needs first come first either way.
  out.listing.sorted = std::all_of(subfolders.begin(), subfolders.end(), is_ascii) &&
                       std::all_of(out.listing.files.begin(), out.listing.files.end(), is_ascii);
  sort_by_name(subfolders);
  if (out.listing.sorted) sort_by_name(out.listing.files);
  for (auto& name : subfolders) {
    // Numbered after sorting, so ids rise in name order within a folder. Across folders they
    // depend on which thread gets here first.
    out.listing.folders.emplace_back(next_id.fetch_add(1), name_to_text(name));
    out.raw.push_back(std::move(name));
  }
  return out;
}

}  // namespace

std::string natural_sort_key(std::string_view name) {
  std::string key;
  key.reserve(name.size() * 2 + 2);
  std::size_t i = 0;
  while (i < name.size()) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    std::size_t e = i + 1;
    if (is_digit(c)) {
      while (e < name.size() && is_digit(static_cast<unsigned char>(name[e]))) ++e;
      std::size_t z = i;
      while (z < e && name[z] == '0') ++z;
      key.push_back('0');
      // The length of the value comes before its digits, so "a2" (length byte 2) sorts before
      // "a10" (3). The added 1 keeps the byte from being zero, and lengths beyond 254 share the
      // byte 255.
      key.push_back(static_cast<char>(std::min<std::size_t>(e - z + 1, 255)));
      key.append(name.substr(z, e - z));
      // Leading zeros decide only between equal values: "a2" has 2 here and "a02" has 3, so "a2"
      // comes first.
      key.push_back(static_cast<char>(std::min<std::size_t>(e - i + 1, 255)));
    } else {
      bool letter = is_letter(c);
      while (e < name.size()) {
        unsigned char x = static_cast<unsigned char>(name[e]);
        if (is_digit(x) || is_letter(x) != letter) break;
        ++e;
      }
      for (std::size_t k = i; k < e; ++k) key.push_back(ascii_lower(name[k]));
      key.push_back('\0');
    }
    i = e;
  }
  key.push_back('\0');
  // Names that differ only in case have equal keys up to here; the name itself gives them a fixed
  // order.
  key.append(name);
  return key;
}

bool index_enters(std::string_view name, const std::vector<std::string>& skip) {
  if (name.empty() || name[0] == '.') return false;
  return std::none_of(skip.begin(), skip.end(), [&](const std::string& s) { return same_in_any_case(name, s); });
}

IndexWalkCount walk_index(const std::string& root, const IndexWalkOptions& options, const IndexBatchSink& sink) {
  IndexWalkCount count;
  std::atomic<std::uint64_t> next_id{1};
  std::vector<Pending> level{{0, root, 0}};
  std::mutex batch_mutex;
  std::vector<IndexListing> batch;
  // Must be called with batch_mutex held. The sink runs under that lock, so its calls do not
  // overlap, and a slow sink holds up the threads that want to add a listing.
  auto flush = [&] {
    if (batch.empty()) return;
    sink(std::move(batch));
    batch.clear();
  };
  while (!level.empty() && !cancelled(options.cancel)) {
    std::vector<Listed> listed(level.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < level.size();) {
        if (cancelled(options.cancel)) return;
        // Each index is claimed by one thread, so this write needs no lock. A slot left unclaimed
        // after a cancel keeps ok = false and is passed over below.
        listed[i] = list_one(level[i], options, next_id);
        std::lock_guard<std::mutex> lock(batch_mutex);
        // A copy, because the slot is still needed to build the next level.
        batch.push_back(listed[i].listing);
        if (batch.size() >= options.batch_folders) flush();
      }
    };
    {
      std::vector<std::jthread> helpers;
      // One thread for every four folders begun, up to the option: 4 folders use one, 5 use two.
      // The calling thread is one of them, so helpers start at t = 1 and a small level starts
      // none.
      std::size_t extra = std::min<std::size_t>(std::max(1u, options.threads), (level.size() + 3) / 4);
      for (std::size_t t = 1; t < extra; ++t) helpers.emplace_back(work);
      work();
    }
    {
      std::lock_guard<std::mutex> lock(batch_mutex);
      // Hands over the rest, so a level's listings have all been sent before the next level
      // starts.
      flush();
    }
    std::vector<Pending> below;
    for (std::size_t i = 0; i < level.size(); ++i) {
      const IndexListing& l = listed[i].listing;
      if (!l.ok) continue;
      ++count.folders;
      count.files += l.files.size();
      for (std::size_t k = 0; k < l.folders.size(); ++k) {
        std::string path = level[i].path;
        // A root of "/" already ends in a slash and gets no second one.
        if (path.empty() || path.back() != '/') path.push_back('/');
        path += listed[i].raw[k];
        below.push_back({l.folders[k].first, std::move(path), level[i].depth + 1});
      }
    }
    // Checked only between levels, so the count may go well past the limit.
    if (count.files >= options.max_files) break;
    level = std::move(below);
  }
  return count;
}

std::string index_batch_json(const std::vector<IndexListing>& batch) {
  Json out = Json::array();
  for (const auto& l : batch) {
    if (!l.ok) {
      out.push_back(Json::array({l.id, nullptr}));
      continue;
    }
    Json folders = Json::array();
    for (const auto& [id, name] : l.folders) folders.push_back(Json::array({id, name}));
    Json listing = Json::array({l.id, l.files, std::move(folders)});
    if (l.sorted) listing.push_back(1);
    out.push_back(std::move(listing));
  }
  // With `replace`, bytes that are not valid UTF-8 become replacement characters; the default
  // handler would throw.
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tv
