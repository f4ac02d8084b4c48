#include "watch/watch_set.hpp"

#include "core/paths.hpp"
#include "fsops/io_links.hpp"

namespace tv {

void on_watch_event(const Result<WatchEvent>& event, Locked<WatchedFileMap>& files,
                    Locked<std::optional<WatchEmit>>& emitter) {
  if (!event.ok()) return;
  if (event->kind == WatchKind::access) return;
  std::vector<DrivePath> hits;
  files.with([&](WatchedFileMap& map) {
    for (const auto& path : event->paths) {
      auto it = map.find(path);  // the real names, bytes and all
      if (it != map.end()) hits.push_back(it->second);
    }
  });
  if (hits.empty()) return;
  emitter.with([&](std::optional<WatchEmit>& emit) {
    if (!emit || !*emit) return;  // no emitter yet: the hits are dropped
    for (const auto& hit : hits) (*emit)(hit);
  });
}

Status apply_watch_list(AppState& st, const std::vector<DrivePath>& files, WatchEmit emit) {
  WatchedFileMap map;
  std::set<std::string> folders;
  for (const auto& file : files) {
    auto real = st.drives.resolve_drive_path(file.drive, file.path);
    if (!real) continue;
    map.insert_or_assign(*real, file);
    std::string folder = parent_path(*real);
    if (!folder.empty()) folders.insert(folder);
  }
  st.watched_files->with([&](WatchedFileMap& m) { m = std::move(map); });
  st.watch_emitter->with([&](std::optional<WatchEmit>& e) { e = std::move(emit); });

  auto watcher = st.watcher.lock();
  if (!*watcher) {
    if (folders.empty()) return {};
    auto created = Watcher::create([files = st.watched_files, emitter = st.watch_emitter](
                                       const Result<WatchEvent>& ev) { on_watch_event(ev, *files, *emitter); });
    if (!created) return created.error();
    *watcher = std::move(created).value();
  }
  auto dirs = st.watched_dirs.lock();
  for (auto it = dirs->begin(); it != dirs->end();) {
    if (folders.count(*it)) {
      ++it;
      continue;
    }
    (void)(*watcher)->unwatch(*it);
    it = dirs->erase(it);
  }
  for (const auto& folder : folders) {
    if (dirs->count(folder)) continue;
    if ((*watcher)->watch(folder)) dirs->insert(folder);
  }
  return {};
}

}  // namespace tv
