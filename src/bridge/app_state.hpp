// The back end's one process-wide state, shared by every command thread.
// Each field has its own lock. Two locks nest in two places only: watch_set
// takes `watcher` then `watched_dirs`; the drive-table build takes the table
// then the share list. The watcher's callback takes `watched_files`, lets it
// go, and only then takes `watch_emitter`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/locked.hpp"
#include "drives/drive_table.hpp"
#include "bridge/operations.hpp"

namespace tv {

class Watcher;    // the inotify watcher (src/watch)
class LspServer;  // one running language server

// Full path of a watched file -> the file exactly as the page named it.
using WatchedFileMap = std::map<std::string, DrivePath>;
using WatchEmit = std::function<void(const DrivePath&)>;

struct AppState {
  std::shared_ptr<Locked<WatchedFileMap>> watched_files = std::make_shared<Locked<WatchedFileMap>>();
  std::shared_ptr<Locked<std::optional<WatchEmit>>> watch_emitter =
      std::make_shared<Locked<std::optional<WatchEmit>>>();
  Locked<std::shared_ptr<Watcher>> watcher;
  Locked<std::set<std::string>> watched_dirs;
  DriveState drives;
  OperationRegistry ops;
  Locked<std::map<std::uint32_t, std::shared_ptr<LspServer>>> lsp_servers;
};

}  // namespace tv
