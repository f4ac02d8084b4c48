// The search commands: thin wrappers that read the arguments in their
// documented order and call the bodies.
#include "findfiles/findfiles_commands.hpp"

#include "findfiles/find_candidates.hpp"
#include "findfiles/name_search.hpp"
#include "findfiles/read_many.hpp"
#include "bridge/command_table.hpp"

namespace tv {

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
    TV_TRY(r.op, a.u32("op"));
    TV_TRY(r.progress, a.channel("progress"));
    TV_TRY(auto result, fs_find_candidates(st, r));
    return Answer(to_json(result));
  });
  table.add("fs_read_many", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(std::string drive, a.text("drive"));
    TV_TRY(auto paths, a.text_lists("paths"));
    TV_TRY(Bytes bytes, fs_read_many(st.drives, drive, paths, kLargestCandidate));
    return Answer(std::move(bytes));
  });
  table.add("fs_search", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    SearchRequest r;
    TV_TRY(r.drive, a.text("drive"));
    TV_TRY(r.path, a.texts("path"));
    TV_TRY(r.pattern, a.text("pattern"));
    TV_TRY(r.needle, a.optional_text("needle"));
    TV_TRY(r.op, a.u32("op"));
    TV_TRY(r.progress, a.channel("progress"));
    TV_TRY(auto hits, fs_search(st, r));
    return Answer(to_json(hits));
  });
}

}  // namespace tv
