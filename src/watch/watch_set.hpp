// Which open files the page wants to hear about, and turning the watcher's
// events into "fs-changed" for exactly those files.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/locked.hpp"
#include "core/result.hpp"
#include "bridge/app_state.hpp"
#include "watch/watcher.hpp"

namespace tv {

// Replaces the watched files and the emitter, then makes the watcher's
// folders those that hold the files. Answers the files whose changes the
// watcher cannot vouch for, in the order given: their folder could not be
// watched, or it lies on a file system whose changes made elsewhere (another
// machine, a user-space file system, the kernel's own files) never reach
// inotify. Only those need looking at now and then.
Result<std::vector<DrivePath>> apply_watch_list(AppState& st, const std::vector<DrivePath>& files, WatchEmit emit);

// The watcher's callback: every change (not an access) of a watched file
// calls the emitter once with that file as the page named it.
void on_watch_event(const Result<WatchEvent>& event, Locked<WatchedFileMap>& files,
                    Locked<std::optional<WatchEmit>>& emitter);

}  // namespace tv
