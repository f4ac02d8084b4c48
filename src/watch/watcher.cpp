/*
 * Watches folders through inotify and reports changes to one callback from a thread of its own.
 * create opens the inotify and wake descriptors, then starts run, which polls both, collects
 * events with drain and retry_lost, and delivers them once the lock is released. Callers of watch
 * and unwatch share the two maps and lost_ with that thread under mutex_. A wanted folder is
 * either in wd_of_folder_ or in lost_, never in both: lose_watch and attach move it across.
 */
#include "watch/watcher.hpp"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "drives/io_error.hpp"

namespace tv {

namespace {

// Changes only: opening, reading and closing (also after writing) are not
// changes and are not asked for.
constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// How often a vanished folder is looked for again.
constexpr int kRetryMs = 250;

// Avoids a doubled slash for the root: "/" and "b" give "/b". on_watch_event looks paths up by
// exact text, so "//b" would find nothing.
std::string join(const std::string& folder, const char* name) {
  std::string out = folder;
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

// The first match decides, and further flags such as IN_ISDIR are ignored.
WatchKind kind_of(std::uint32_t mask) {
  if (mask & IN_CREATE) return WatchKind::create;
  if (mask & (IN_MODIFY | IN_ATTRIB)) return WatchKind::modify;
  if (mask & IN_DELETE) return WatchKind::remove;
  if (mask & (IN_MOVED_FROM | IN_MOVED_TO)) return WatchKind::rename;
  if (mask & (IN_ACCESS | IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) return WatchKind::access;
  return WatchKind::other;
}

}  // namespace

Result<std::shared_ptr<Watcher>> Watcher::create(WatchCallback callback) {
  UniqueFd in(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!in) return fail(io_error_text(errno));
  UniqueFd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!wake) return fail(io_error_text(errno));
  auto w = std::make_shared<Watcher>(Key{}, std::move(callback), std::move(in), std::move(wake));
  // Started only when the object is complete. The thread gets a raw pointer because a share of its
  // own would keep the watcher alive and the destructor from ever running.
  w->thread_ = std::thread([raw = w.get()] { raw->run(); });
  return w;
}

// Public so that make_shared can reach it, yet only create can use it in practice, as Key is
// private.
Watcher::Watcher(Key, WatchCallback callback, UniqueFd inotify, UniqueFd wake)
    : callback_(std::move(callback)), inotify_(std::move(inotify)), wake_(std::move(wake)) {}

Watcher::~Watcher() {
  // Makes wake_ readable, which ends a poll without timeout. The join must come before the members
  // go, since run uses them, and it must not happen on the watcher's own thread.
  std::uint64_t one = 1;
  (void)!::write(wake_.get(), &one, sizeof one);
  if (thread_.joinable()) thread_.join();
}

int Watcher::add_kernel_watch(const std::string& folder) {
  return ::inotify_add_watch(inotify_.get(), folder.c_str(), kMask);
}

void Watcher::attach(const std::string& folder, int wd) {
  // inotify hands out the same descriptor for a second path to the same folder, hence a set of
  // names.
  folders_of_wd_[wd].insert(folder);
  wd_of_folder_[folder] = wd;
  lost_.erase(folder);
}

Status Watcher::watch(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A lost folder counts as registered: the call succeeds and retry_lost goes on looking for it.
  if (wd_of_folder_.count(folder) || lost_.count(folder)) return {};
  int wd = add_kernel_watch(folder);
  if (wd < 0) return fail(io_error_text(errno));
  attach(folder, wd);
  return {};
}

Status Watcher::unwatch(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (lost_.erase(folder)) return {};
  auto it = wd_of_folder_.find(folder);
  if (it == wd_of_folder_.end()) return fail(io_error_text(ENOENT));
  int wd = it->second;
  wd_of_folder_.erase(it);
  auto& names = folders_of_wd_[wd];
  names.erase(folder);
  if (names.empty()) {
    // The entry goes before the kernel watch does, so the IN_IGNORED this removal causes finds
    // nothing in lose_watch and the folder does not land in lost_.
    folders_of_wd_.erase(wd);
    if (::inotify_rm_watch(inotify_.get(), wd) != 0) return fail(io_error_text(errno));
  }
  return {};
}

std::set<std::string> Watcher::folders() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::set<std::string> out = lost_;
  for (const auto& [folder, wd] : wd_of_folder_) out.insert(folder);
  return out;
}

// The kernel dropped a watch (its folder was deleted or unmounted) or the
// folder moved away: its paths stay wanted and are registered again as soon
// as a folder of that name exists.
void Watcher::lose_watch(int wd) {
  auto it = folders_of_wd_.find(wd);
  // Normal after unwatch or IN_MOVE_SELF, which have already removed the entry when IN_IGNORED
  // arrives.
  if (it == folders_of_wd_.end()) return;
  for (const auto& folder : it->second) {
    wd_of_folder_.erase(folder);
    lost_.insert(folder);
  }
  folders_of_wd_.erase(it);
}

void Watcher::drain(std::vector<Result<WatchEvent>>& out) {
  alignas(struct inotify_event) std::array<char, 64 * 1024> buf;
  while (true) {
    ssize_t n = ::read(inotify_.get(), buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // EAGAIN only means that the non-blocking queue is empty.
      if (errno != EAGAIN) out.push_back(fail(io_error_text(errno)));
      return;
    }
    if (n == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const struct inotify_event*>(buf.data() + at);
      // Records vary in size: a 16-byte header with a name field of 16 bytes takes 32. Stepping on
      // here lets every `continue` below move to the next record.
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + ev->len);
      // An overflow belongs to no folder, so it is handled before any lookup; its empty path list
      // makes on_watch_event report all watched files.
      if (ev->mask & IN_Q_OVERFLOW) {
        out.push_back(WatchEvent{WatchKind::other, {}});
        continue;
      }
      if (ev->mask & IN_IGNORED) {
        lose_watch(ev->wd);
        continue;
      }
      if (ev->mask & IN_MOVE_SELF) {
        // The watch would follow the folder to its new name; the old name is
        // what the files were opened under.
        (void)::inotify_rm_watch(inotify_.get(), ev->wd);
        lose_watch(ev->wd);
        continue;
      }
      if (ev->mask & IN_DELETE_SELF) continue;  // IN_IGNORED follows
      auto it = folders_of_wd_.find(ev->wd);
      if (it == folders_of_wd_.end()) continue;
      WatchEvent out_ev;
      out_ev.kind = kind_of(ev->mask);
      // Without a name the event concerns the folder itself, for example a change of its
      // attributes.
      for (const auto& folder : it->second) out_ev.paths.push_back(ev->len ? join(folder, ev->name) : folder);
      out.push_back(std::move(out_ev));
    }
  }
}

void Watcher::retry_lost(std::vector<Result<WatchEvent>>& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = lost_.begin(); it != lost_.end();) {
    // Copied and stepped past first, because attach erases this entry from lost_.
    const std::string folder = *it++;
    int wd = add_kernel_watch(folder);
    if (wd < 0) continue;
    attach(folder, wd);
    // Whatever appeared in the folder before the watch stood is news.
    WatchEvent ev;
    ev.kind = WatchKind::create;
    // Listed after the watch is in place, so a file created in between is reported at least once,
    // perhaps twice.
    if (DIR* dir = ::opendir(folder.c_str())) {
      while (struct dirent* d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        ev.paths.push_back(join(folder, d->d_name));
      }
      ::closedir(dir);
    }
    if (!ev.paths.empty()) out.push_back(std::move(ev));
  }
}

void Watcher::run() {
  std::vector<Result<WatchEvent>> events;
  while (true) {
    bool waiting;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting = !lost_.empty();
    }
    struct pollfd fds[2] = {{inotify_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    // Waiting without limit misses no lost folder, as lost_ gains entries only in drain, on this
    // same thread.
    int rc = ::poll(fds, 2, waiting ? kRetryMs : -1);
    if (rc < 0 && errno != EINTR) {
      callback_(fail(io_error_text(errno)));
      return;
    }
    if (fds[1].revents) return;
    events.clear();
    if (rc > 0 && fds[0].revents) drain(events);
    // Runs after drain, so a folder replaced within one batch is registered again in the same
    // round.
    retry_lost(events);
    // mutex_ is free here, so the callback may call watch or unwatch without deadlocking on it.
    for (const auto& ev : events) callback_(ev);
  }
}

}  // namespace tv
