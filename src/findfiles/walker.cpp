/*
 * Worker threads share one last-in, first-out stack of folders under a mutex, starting from the
 * root alone. Each worker pops a folder, lists it completely, works out the ignore rules that
 * apply there, then pushes the subfolders before it hands the other entries to the visitor. The
 * walk is over when the stack is empty and no worker is still reading, since a busy worker may yet
 * push more. A visitor that answers false, or a cancel, stops it sooner.
 */
#include "findfiles/walker.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/parallel.hpp"
#include "core/utf8.hpp"
#include "findfiles/ignore_rules.hpp"
#include "findfiles/special_fs.hpp"
#include "findfiles/text_case.hpp"
#include "fsops/tree_dir_stream.hpp"

namespace tv {

namespace {

// Ignore files larger than this are not read (no real one comes near).
constexpr std::size_t kIgnoreFileLimit = 16u << 20;

struct Folder {
  std::string path;  // absolute
  std::string rel;   // below the start, with a trailing "/" ("" for the start)
  std::shared_ptr<const IgnoreLevel> ignore;
  dev_t dev = 0;
  bool valid_names = true;
  bool is_root = false;
};

struct Listed {
  std::string name;
  unsigned char type;
};

// A file that cannot be opened or read, or that parses to no rules, gives nullopt, so callers
// treat it as absent. A null fd-relative base is not needed for the global file: AT_FDCWD is
// passed with its path.
std::optional<IgnoreFile> read_ignore_file(int dir_fd, const char* name, bool follow = false) {
  struct stat st {};
  UniqueFd fd = open_regular_at(dir_fd, name, st, follow);
  if (!fd) return std::nullopt;
  std::string text;
  if (!read_up_to(fd.get(), text, kIgnoreFileLimit, static_cast<std::size_t>(st.st_size))) return std::nullopt;
  IgnoreFile file = IgnoreFile::parse(text);
  if (file.empty()) return std::nullopt;
  return file;
}

class Walk {
 public:
  Walk(const WalkOptions& options, const WalkVisitor& visit) : opt_(options), visit_(visit) {
    mounts_ = PseudoMounts::read();
  }

  void run(const std::string& root) {
    if (opt_.ignore_files) {
      // The user's own file may well be a link (dotfile managers make
      // them), and git follows it.
      if (auto path = global_excludes_path(root)) global_ = read_ignore_file(AT_FDCWD, path->c_str(), true);
    }
    // rel stays empty here, so entries of the start get their bare name as their path. global_ is
    // set before the workers start and only read afterwards, which is why it needs no lock.
    Folder start;
    start.path = root;
    start.is_root = true;
    stack_.push_back(std::move(start));
    unsigned n = std::max(1u, opt_.threads);
    // A worker that runs after the others (its thread could not start)
    // finds the folders all walked and returns at once.
    run_parts(n, [this](std::size_t) { work(); });
  }

 private:
  bool stopping() const { return stop_.load(std::memory_order_relaxed) || cancelled(opt_.cancel); }

  void work() {
    for (;;) {
      Folder folder;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // An empty stack alone is no reason to leave: with busy_ above 0, another worker may still
        // push subfolders.
        wake_.wait(lock, [&] { return !stack_.empty() || busy_ == 0 || stopping(); });
        if (stopping() || stack_.empty()) {
          wake_.notify_all();
          return;
        }
        folder = std::move(stack_.back());
        stack_.pop_back();
        ++busy_;
      }
      read_folder(folder);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Lowered only after read_folder has pushed its subfolders, so zero together with an empty
        // stack proves that no work is left. The sleepers must then be woken to see it and return.
        --busy_;
        if (busy_ == 0 && stack_.empty()) wake_.notify_all();
      }
    }
  }

  void push(std::vector<Folder>& found) {
    if (found.empty()) return;
    // The stack is taken from its end: the smallest name goes on last.
    if (found.size() > 1) {
      // The lower-cased keys are made once per folder rather than in each comparison. Descending
      // order puts "a/" after "b/" and "c/", so "a/" is popped first.
      std::vector<std::pair<std::string, std::size_t>> order;
      order.reserve(found.size());
      for (std::size_t i = 0; i < found.size(); ++i) order.emplace_back(lower_full_utf8(found[i].rel), i);
      std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      std::vector<Folder> sorted;
      sorted.reserve(found.size());
      for (auto& o : order) sorted.push_back(std::move(found[o.second]));
      found.swap(sorted);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& f : found) stack_.push_back(std::move(f));
    }
    if (found.size() == 1) wake_.notify_one();
    else wake_.notify_all();
    found.clear();
  }

  void end() {
    stop_.store(true);
    std::lock_guard<std::mutex> lock(mutex_);
    // Queued folders are dropped. Workers in the middle of a folder notice stop_ at their next
    // entry.
    stack_.clear();
    wake_.notify_all();
  }

  void read_folder(Folder& folder) {
    // The trailing slash is cut off for the callback: "a/b/" is asked about as "a/b".
    if (!folder.is_root && opt_.enter &&
        !opt_.enter(std::string_view(folder.rel).substr(0, folder.rel.empty() ? 0 : folder.rel.size() - 1)))
      return;
    DirStream dir = open_walk_dir(folder.path, folder.is_root);
    if (!dir) return;
    int fd = ::dirfd(dir.get());
    struct stat ds {};
    if (::fstat(fd, &ds) != 0) return;
    // A folder on the same device as its parent crosses no mount, so the pseudo check is skipped
    // for it. The start has no parent to compare with and is checked regardless.
    if ((folder.is_root || ds.st_dev != folder.dev) && mounts_.is_pseudo(fd, ds.st_dev)) return;

    std::vector<Listed> entries;
    bool has_ignore = false, has_gitignore = false, has_git = false;
    while (dirent* ent = ::readdir(dir.get())) {
      const char* name = ent->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      unsigned char type = ent->d_type;
      if (type == DT_UNKNOWN) {
        struct stat es {};
        if (::fstatat(fd, name, &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Some file systems leave d_type unknown, so the type comes from a stat that does not
        // follow links. Sockets and devices are all reported as DT_FIFO.
        type = S_ISDIR(es.st_mode) ? DT_DIR : S_ISREG(es.st_mode) ? DT_REG : S_ISLNK(es.st_mode) ? DT_LNK : DT_FIFO;
      }
      if (opt_.ignore_files && name[0] == '.') {
        std::string_view n(name);
        if (n == ".ignore") has_ignore = true;
        else if (n == ".gitignore") has_gitignore = true;
        else if (n == ".git" && type == DT_DIR) has_git = true;
      }
      entries.push_back({name, type});
    }

    // The rules of this folder, when it brings any of its own.
    std::shared_ptr<const IgnoreLevel> level = folder.ignore;
    if (has_ignore || has_gitignore || has_git) {
      // The level links to the parent's through a shared pointer, so outer rules stay alive while
      // any folder below uses them. base_len is the length of rel with its slash: 4 for "a/b/". A
      // folder without rules of its own reuses its parent's level.
      auto own = std::make_shared<IgnoreLevel>();
      own->parent = folder.ignore;
      own->base_len = folder.rel.size();
      if (has_ignore) own->dot_ignore = read_ignore_file(fd, ".ignore");
      if (has_gitignore) own->gitignore = read_ignore_file(fd, ".gitignore");
      if (has_git) {
        own->has_git = true;
        own->exclude = read_ignore_file(fd, ".git/info/exclude");
      }
      level = std::move(own);
    }
    const IgnoreFile* global = global_ ? &*global_ : nullptr;
    bool any_rules = level != nullptr || global != nullptr;

    std::string rel;
    std::vector<Folder> found;
    // Folders first, so that other threads can start on them at once.
    for (int pass = 0; pass < 2; ++pass) {
      for (const auto& e : entries) {
        bool is_dir = e.type == DT_DIR;
        if ((pass == 0) != is_dir) continue;
        if (pass == 0 && !opt_.recursive) continue;
        if (stopping()) return;
        bool valid = is_valid_utf8(e.name);
        // A name that is not valid UTF-8 is never matched against the exclude patterns, so they
        // cannot leave it out.
        if (opt_.exclude && valid && wildcard_match(*opt_.exclude, e.name)) continue;
        rel.assign(folder.rel).append(e.name);
        if (any_rules && is_ignored(level.get(), global, rel, is_dir)) continue;
        if (is_dir) {
          Folder child;
          child.path = folder.path;
          if (child.path.empty() || child.path.back() != '/') child.path.push_back('/');
          child.path.append(e.name);
          child.rel = rel + "/";
          child.ignore = level;
          child.dev = ds.st_dev;
          // Once one name on the path is invalid, this stays false for everything below.
          child.valid_names = folder.valid_names && valid;
          found.push_back(std::move(child));
          continue;
        }
        // The entry's views point into entries and rel, and rel is overwritten for the next entry;
        // the descriptor belongs to dir. A visitor that wants to keep any of them past its return
        // must copy or duplicate it.
        WalkEntry entry{fd, e.name, rel, e.type, folder.valid_names && valid};
        if (!visit_(entry)) {
          end();
          return;
        }
      }
      if (pass == 0) push(found);
    }
  }

  // Both references must outlive the walk; parallel_walk's arguments do, because run returns
  // before they go.
  const WalkOptions& opt_;
  const WalkVisitor& visit_;
  PseudoMounts mounts_;
  std::optional<IgnoreFile> global_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Folder> stack_;
  unsigned busy_ = 0;
};

}  // namespace

void parallel_walk(const std::string& root, const WalkOptions& options, const WalkVisitor& visit) {
  Walk walk(options, visit);
  walk.run(root);
}

unsigned walker_threads() {
  unsigned n = std::thread::hardware_concurrency();
  if (n == 0) return 4;
  return std::min(n, 12u);
}

}  // namespace tv
