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
  std::vector<std::string> raw;  // the subfolders' names as bytes, beside listing.folders
};

enum class Kind { file, folder, none };

// What the entry counts as: a folder, a file (anything that is not a
// folder, a link to a file, a broken link), or nothing (a link to a folder).
Kind kind_of(int dir_fd, const char* name, unsigned char type) {
  struct stat st {};
  if (type == DT_UNKNOWN) {
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::file;
    if (S_ISDIR(st.st_mode)) return Kind::folder;
    if (!S_ISLNK(st.st_mode)) return Kind::file;
    type = DT_LNK;
  }
  if (type == DT_DIR) return Kind::folder;
  if (type != DT_LNK) return Kind::file;
  if (::fstatat(dir_fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode)) return Kind::none;
  return Kind::file;
}

Listed list_one(const Pending& folder, const IndexWalkOptions& options, std::atomic<std::uint64_t>& next_id) {
  Listed out;
  out.listing.id = folder.id;
  // The workspace folder itself may be a link; nothing below it is followed.
  DirStream dir = folder.id == 0 ? DirStream(::opendir(folder.path.c_str())) : open_dir_at(AT_FDCWD, folder.path);
  if (!dir) return out;
  out.listing.ok = true;
  int fd = ::dirfd(dir.get());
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
  // Roughly the page's order, so the folders it needs first come first.
  std::sort(subfolders.begin(), subfolders.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return ascii_lower(x) < ascii_lower(y); });
  });
  for (auto& name : subfolders) {
    out.listing.folders.emplace_back(next_id.fetch_add(1), name_to_text(name));
    out.raw.push_back(std::move(name));
  }
  return out;
}

}  // namespace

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
        listed[i] = list_one(level[i], options, next_id);
        std::lock_guard<std::mutex> lock(batch_mutex);
        batch.push_back(listed[i].listing);
        if (batch.size() >= options.batch_folders) flush();
      }
    };
    {
      std::vector<std::jthread> helpers;
      std::size_t extra = std::min<std::size_t>(std::max(1u, options.threads), (level.size() + 3) / 4);
      for (std::size_t t = 1; t < extra; ++t) helpers.emplace_back(work);
      work();
    }
    {
      std::lock_guard<std::mutex> lock(batch_mutex);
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
        if (path.empty() || path.back() != '/') path.push_back('/');
        path += listed[i].raw[k];
        below.push_back({l.folders[k].first, std::move(path), level[i].depth + 1});
      }
    }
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
    out.push_back(Json::array({l.id, l.files, std::move(folders)}));
  }
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tv
