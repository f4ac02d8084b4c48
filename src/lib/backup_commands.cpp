// The bridge entries of the backup store; the bodies touch only its folder.
#include "lib/backup_store.hpp"
#include "lib/command_table.hpp"

namespace tv {

void register_backup_commands(CommandTable& table) {
  table.add("backup_keys", Mode::pooled, [](Args&, AppState&) -> Result<Answer> {
    TV_TRY(std::vector<std::string> keys, backup_keys());
    return Answer(Json(keys));
  });
  table.add("backup_get", Mode::pooled, [](Args& a, AppState&) -> Result<Answer> {
    TV_TRY(std::string key, a.text("key"));
    TV_TRY(std::optional<std::string> text, backup_get(key));
    return text ? Answer(Json(std::move(*text))) : Answer(nullptr);
  });
  table.add("backup_put", Mode::pooled, [](Args& a, AppState&) -> Result<Answer> {
    TV_TRY(std::string key, a.text("key"));
    TV_TRY(std::string text, a.text("text"));
    TV_CHECK(backup_put(key, text));
    return Answer(nullptr);
  });
  table.add("backup_delete", Mode::pooled, [](Args& a, AppState&) -> Result<Answer> {
    TV_TRY(std::string key, a.text("key"));
    TV_CHECK(backup_delete(key));
    return Answer(nullptr);
  });
}

}  // namespace tv
