// The bridge entry of file watching: watch_set with the page's open files.
#include "watch/watch_commands.hpp"

#include "core/args.hpp"
#include "bridge/command_table.hpp"
#include "watch/watch_set.hpp"

namespace tv {

namespace {

std::string mismatch(const Json& v, const char* expected) {
  return "invalid type: " + describe_json(v) + ", expected " + expected;
}

// The "files" argument: a list of {drive, path} records.
Result<std::vector<DrivePath>> read_watched_files(const Args& a) {
  // Stops at the first bad record, so the caller gets either the whole list or one error. Fields
  // other than drive and path are ignored, and an empty list is valid.
  TV_TRY(Json list, a.value("files"));
  if (!list.is_array()) return fail(a.invalid("files", mismatch(list, "a sequence")));
  std::vector<DrivePath> out;
  for (const auto& item : list) {
    if (!item.is_object()) return fail(a.invalid("files", mismatch(item, "struct WatchedFile")));
    auto drive = item.find("drive");
    if (drive == item.end()) return fail(a.invalid("files", "missing field `drive`"));
    if (!drive->is_string()) return fail(a.invalid("files", mismatch(*drive, "a string")));
    auto path = item.find("path");
    if (path == item.end()) return fail(a.invalid("files", "missing field `path`"));
    if (!path->is_array()) return fail(a.invalid("files", mismatch(*path, "a sequence")));
    DrivePath file{drive->get<std::string>(), {}};
    for (const auto& seg : *path) {
      if (!seg.is_string()) return fail(a.invalid("files", mismatch(seg, "a string")));
      file.path.push_back(seg.get<std::string>());
    }
    out.push_back(std::move(file));
  }
  return out;
}

}  // namespace

void register_watch_commands(CommandTable& table) {
  table.add("watch_set", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    // The argument is read in full before any watch state changes, so a malformed list leaves the
    // earlier watches and emitter as they were.
    TV_TRY(std::vector<DrivePath> files, read_watched_files(a));
    // The emitter is stored in the application state and called later from the watcher's thread,
    // after this call has ended. It therefore captures its own shared handle and nothing of `a`.
    std::shared_ptr<EventSink> sink = a.events_handle();
    WatchEmit emit = [sink](const DrivePath& file) { sink->emit("fs-changed", to_json(file)); };
    TV_TRY(std::vector<DrivePath> unwatched, apply_watch_list(st, files, std::move(emit)));
    // Starting from an explicit array makes the answer [] rather than null when every file can be
    // watched.
    Json list = Json::array();
    for (const auto& file : unwatched) list.push_back(to_json(file));
    return Answer(Json{{"unwatched", std::move(list)}});
  });
}

}  // namespace tv
