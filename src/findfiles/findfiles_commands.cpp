// The search commands: thin wrappers that read the arguments in their
// documented order and call the bodies.
#include "findfiles/findfiles_commands.hpp"

#include <algorithm>

#include "findfiles/find_candidates.hpp"
#include "findfiles/index_walk.hpp"
#include "findfiles/name_search.hpp"
#include "findfiles/read_many.hpp"
#include "findfiles/walker.hpp"
#include "bridge/command_table.hpp"

namespace tv {

// The handlers capture nothing and work only on their arguments and the shared state. Each reads
// all its arguments before it starts on the files, so a bad one ends the command early.
void register_findfiles_commands(CommandTable& table) {
  table.add("fs_find_candidates", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    FindCandidatesRequest r;
    TV_TRY(r.drive, a.text("drive"));
    TV_TRY(r.path, a.texts("path"));
    TV_TRY(r.filters, a.text("filters"));
    TV_TRY(r.exclude, a.text("exclude"));
    TV_TRY(r.subfolders, a.boolean("subfolders"));
    TV_TRY(r.gitignore, a.boolean("gitignore"));
    TV_TRY(r.needle, a.optional_text("needle"));
    TV_TRY(auto case_sensitive, a.optional_boolean("caseSensitive"));
    TV_TRY(auto pick, a.optional_boolean("pickLines"));
    TV_TRY(r.after, a.optional_text("after"));
    TV_TRY(auto cap, a.optional_u64("cap"));
    // The minimum is taken in 64 bits, before the cast could cut a huge number short. Without the
    // argument the request's default of 5000 stands; a 0 goes through and is raised to 1 by
    // fs_find_candidates.
    if (cap) r.cap = static_cast<std::size_t>(std::min<std::uint64_t>(*cap, kCandidateCap));
    r.case_sensitive = case_sensitive.value_or(false);
    r.pick_lines = pick.value_or(true);
    TV_TRY(r.op, a.u32("op"));
    TV_TRY(r.progress, a.channel("progress"));
    TV_TRY(auto result, fs_find_candidates(st, r));
    return Answer(to_json(result));
  });
  table.add("fs_read_many", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(std::string drive, a.text("drive"));
    TV_TRY(auto paths, a.text_lists("paths"));
    // The size limit is the one the candidate walk uses, so both commands draw the line at the
    // same size.
    TV_TRY(Bytes bytes, fs_read_many(st.drives, drive, paths, kLargestCandidate));
    return Answer(std::move(bytes));
  });
  // The workspace's file index: the listings go on `progress` as JSON
  // texts in batches while the walk runs, then one {"end": true} message.
  table.add("fs_index_walk", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(std::string drive, a.text("drive"));
    TV_TRY(std::vector<std::string> path, a.texts("path"));
    IndexWalkOptions options;
    TV_TRY(std::uint64_t max_files, a.u64("maxFiles"));
    TV_TRY(options.max_depth, a.u32("maxDepth"));
    TV_TRY(options.skip, a.texts("skip"));
    TV_TRY(std::uint32_t op, a.u32("op"));
    TV_TRY(Channel progress, a.channel("progress"));
    options.max_files = static_cast<std::size_t>(max_files);
    // Six threads at most, fewer when walker_threads() answers less.
    options.threads = std::min(walker_threads(), 6u);
    // The scope has to live until the walk is over, because the walk's cancel flag comes from it.
    OperationScope scope(st.ops, op);
    options.cancel = scope.flag();
    TV_TRY(std::string root, st.drives.resolve_drive_path(drive, path));
    IndexWalkCount count = walk_index(
        root, options, [&](std::vector<IndexListing>&& batch) { progress.send(Json(index_batch_json(batch))); });
    Json answer{{"folders", count.folders}, {"files", count.files}};
    // Sent after walk_index has returned, so it follows the batches. If the path can't be resolved
    // the command has already left with the error, and no end message is sent.
    progress.send(Json{{"end", true}});
    return Answer(std::move(answer));
  });
  table.add("fs_search", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    SearchRequest r;
    TV_TRY(r.drive, a.text("drive"));
    TV_TRY(r.path, a.texts("path"));
    TV_TRY(r.pattern, a.text("pattern"));
    TV_TRY(r.needle, a.optional_text("needle"));
    TV_TRY(r.op, a.u32("op"));
    TV_TRY(r.progress, a.channel("progress"));
    // No scope is opened in this handler; the operation number and the channel travel inside the
    // request.
    TV_TRY(auto hits, fs_search(st, r));
    return Answer(to_json(hits));
  });
}

}  // namespace tv
