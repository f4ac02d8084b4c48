#include "watch/watch_set.hpp"

#include <sys/vfs.h>

#include <array>

#include "core/paths.hpp"
#include "fsops/io_links.hpp"

namespace tv {

namespace {

// File systems whose files change without the local kernel seeing it:
// network file systems, FUSE, and the kernel's own pseudo files.
constexpr std::array<unsigned long, 14> kUnseenChanges = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFE534D42,  // SMB2
    0xFF534D42,  // CIFS
    0x65735546,  // FUSE
    0x01021997,  // 9P
    0x00C36400,  // Ceph
    0x5346414F,  // AFS
    0x6B414653,  // kAFS
    0x73757245,  // Coda
    0x564C,      // NCP
    0x9FA0,      // proc
    0x62656572,  // sysfs
    0x47504653,  // GPFS
};

bool changes_unseen(const std::string& folder) {
  struct statfs fs {};
  if (::statfs(folder.c_str(), &fs) != 0) return false;  // a missing folder is watched again when it comes back
  const auto type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
  for (unsigned long t : kUnseenChanges) {
    if (t == type) return true;
  }
  return false;
}

}  // namespace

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
  // The kernel's queue overflowed: any watched file may have changed.
  if (event->kind == WatchKind::other && event->paths.empty()) {
    files.with([&](WatchedFileMap& map) {
      for (const auto& [real, file] : map) hits.push_back(file);
    });
  }
  if (hits.empty()) return;
  emitter.with([&](std::optional<WatchEmit>& emit) {
    if (!emit || !*emit) return;  // no emitter yet: the hits are dropped
    for (const auto& hit : hits) (*emit)(hit);
  });
}

Result<std::vector<DrivePath>> apply_watch_list(AppState& st, const std::vector<DrivePath>& files, WatchEmit emit) {
  WatchedFileMap map;
  std::set<std::string> folders;
  std::vector<std::string> folder_of;  // each file's folder, empty when it has none to watch
  for (const auto& file : files) {
    auto real = st.drives.resolve_drive_path(file.drive, file.path);
    folder_of.push_back(real ? parent_path(*real) : std::string());
    if (!real) continue;
    map.insert_or_assign(*real, file);
    if (!folder_of.back().empty()) folders.insert(folder_of.back());
  }
  auto unwatched_of = [&](const std::set<std::string>& blind) {
    std::vector<DrivePath> out;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (folder_of[i].empty() || blind.count(folder_of[i])) out.push_back(files[i]);
    }
    return out;
  };
  st.watched_files->with([&](WatchedFileMap& m) { m = std::move(map); });
  st.watch_emitter->with([&](std::optional<WatchEmit>& e) { e = std::move(emit); });

  auto watcher = st.watcher.lock();
  if (!*watcher) {
    if (folders.empty()) return unwatched_of({});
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
  std::set<std::string> blind;
  for (const auto& folder : folders) {
    if (changes_unseen(folder)) blind.insert(folder);
    if (dirs->count(folder)) continue;
    if ((*watcher)->watch(folder)) {
      dirs->insert(folder);
    } else {
      blind.insert(folder);
    }
  }
  return unwatched_of(blind);
}

}  // namespace tv
