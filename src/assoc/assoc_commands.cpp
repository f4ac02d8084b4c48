// The four file-association commands. None fails as a whole: every problem
// is a text in the answer's `failed` list.
#include "assoc/assoc_commands.hpp"

#include <chrono>

#include "assoc/assoc.hpp"
#include "bridge/command_table.hpp"

namespace tv {

namespace {
// A clock set before 1970 gives a negative count, which would turn into a huge number when made
// unsigned, so it becomes 0.
std::uint64_t now_ms() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  return ms.count() > 0 ? static_cast<std::uint64_t>(ms.count()) : 0;
}
}  // namespace

// Each handler builds its environment lookup when it runs, so the backup path follows the
// environment of that moment, not of registration.
void register_assoc_commands(CommandTable& table) {
  table.add("assoc_status", Mode::pooled, [](Args& a, AppState&) -> Result<Answer> {
    TV_TRY(auto exts, a.texts("exts"));
    return Answer(assoc_status(exts, process_env()));
  });
  table.add("assoc_set", Mode::pooled, [](Args& a, AppState&) -> Result<Answer> {
    TV_TRY(auto exts, a.texts("exts"));
    // The clock is read once per command, so all records added by one call carry the same
    // captured_at.
    return Answer(assoc_set(exts, process_env(), now_ms()));
  });
  table.add("assoc_restore", Mode::pooled, [](Args& a, AppState&) -> Result<Answer> {
    TV_TRY(auto exts, a.texts("exts"));
    return Answer(assoc_restore(exts, process_env()));
  });
  table.add("assoc_restore_all", Mode::pooled,
            [](Args&, AppState&) -> Result<Answer> { return Answer(assoc_restore_all(process_env())); });
}

}  // namespace tv
