// The commands that change and describe the file tree: thin wrappers that
// read the arguments in their documented order and call the bodies.
#include "fsops/fsops_commands.hpp"

#include "fsops/tree_copy.hpp"
#include "fsops/tree_du.hpp"
#include "fsops/tree_hash.hpp"
#include "fsops/tree_mkdir.hpp"
#include "fsops/tree_remove.hpp"
#include "bridge/command_table.hpp"

namespace tv {

// TV_TRY leaves a handler at the first argument that cannot be read, so no body runs, and nothing
// on disk changes, until the whole argument list has been accepted. Work that grows with the size
// of a file or tree is registered as long_work, the short calls as pooled.
void register_fstree_commands(CommandTable& table) {
  table.add("fs_mkdir", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(auto drive, a.text("drive"));
    TV_TRY(auto path, a.texts("path"));
    TV_CHECK(fs_mkdir(st.drives, drive, path));
    return Answer(nullptr);
  });
  table.add("fs_remove", Mode::long_work, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(auto drive, a.text("drive"));
    TV_TRY(auto path, a.texts("path"));
    // With trash set, a failed move to the recycle bin comes back as an error; it never turns into
    // a permanent delete.
    TV_TRY(auto trash, a.boolean("trash"));
    TV_CHECK(fs_remove(st.drives, drive, path, trash));
    return Answer(nullptr);
  });
  table.add("fs_rename", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(auto fd, a.text("fd"));
    TV_TRY(auto fp, a.texts("fp"));
    TV_TRY(auto td, a.text("td"));
    TV_TRY(auto tp, a.texts("tp"));
    // An answer of false is no error: nothing was moved, and the caller has to copy and delete
    // instead.
    TV_TRY(bool moved, fs_rename(st.drives, fd, fp, td, tp));
    return Answer(Json(moved));
  });
  table.add("fs_copy", Mode::long_work, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(auto fd, a.text("fd"));
    TV_TRY(auto fp, a.texts("fp"));
    TV_TRY(auto td, a.text("td"));
    TV_TRY(auto tp, a.texts("tp"));
    TV_TRY(auto op, a.u32("op"));
    TV_TRY(auto progress, a.channel("progress"));
    TV_CHECK(fs_copy(st, fd, fp, td, tp, op, progress));
    return Answer(nullptr);
  });
  table.add("fs_du", Mode::long_work, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(auto drive, a.text("drive"));
    TV_TRY(auto path, a.texts("path"));
    TV_TRY(auto op, a.u32("op"));
    // A cancelled count still succeeds and carries the totals reached so far.
    TV_TRY(auto du, fs_du(st, drive, path, op));
    return Answer(to_json(du));
  });
  table.add("fs_hash", Mode::long_work, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(auto drive, a.text("drive"));
    TV_TRY(auto path, a.texts("path"));
    TV_TRY(auto op, a.u32("op"));
    // Unlike fs_du, a cancel here is a failure, since a digest over part of a file would be
    // meaningless.
    TV_TRY(auto info, fs_hash(st, drive, path, op));
    return Answer(to_json(info));
  });
}

}  // namespace tv
