// A file-system watcher on inotify with a thread of its own. Folders are
// watched, not recursively; every change inside one is reported as an event
// with the full paths it concerns.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/result.hpp"
#include "fsops/io_fd.hpp"

namespace tv {

enum class WatchKind { access, create, modify, remove, rename, other };

struct WatchEvent {
  WatchKind kind = WatchKind::other;
  std::vector<std::string> paths;
};

// Called on the watcher's thread, never with the watcher's own lock held.
using WatchCallback = std::function<void(const Result<WatchEvent>&)>;

class Watcher {
 public:
  static Result<std::shared_ptr<Watcher>> create(WatchCallback callback);
  ~Watcher();
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // Registers a folder (not recursively). Two paths of one folder (a link,
  // a bind mount) share one kernel watch; each is reported under its own path.
  Status watch(const std::string& folder);
  // Unregisters a folder; the kernel watch goes only with its last path.
  Status unwatch(const std::string& folder);

  // Folders that are registered or, after their folder vanished, waiting to
  // be registered again when it reappears.
  std::set<std::string> folders() const;

 private:
  struct Key {};

 public:
  Watcher(Key, WatchCallback callback, UniqueFd inotify, UniqueFd wake);

 private:
  void run();
  void drain(std::vector<Result<WatchEvent>>& out);
  void retry_lost(std::vector<Result<WatchEvent>>& out);
  int add_kernel_watch(const std::string& folder);
  void attach(const std::string& folder, int wd);
  void lose_watch(int wd);

  WatchCallback callback_;
  UniqueFd inotify_;
  UniqueFd wake_;
  mutable std::mutex mutex_;
  std::map<int, std::set<std::string>> folders_of_wd_;
  std::map<std::string, int> wd_of_folder_;
  std::set<std::string> lost_;  // still wanted; the folder was deleted or moved away
  std::thread thread_;
};

}  // namespace tv
