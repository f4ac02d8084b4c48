// The bridge entries of the backup store; the bodies touch only its folder.
#include "backups/backup_commands.hpp"

#include <algorithm>
#include <cstdint>

#include "core/percent.hpp"
#include "core/utf8.hpp"
#include "backups/backup_store.hpp"
#include "bridge/command_table.hpp"

namespace tv {

namespace {

std::int64_t time_ms(std::optional<std::uint64_t> time) {
  return time ? static_cast<std::int64_t>(std::min<std::uint64_t>(*time, INT64_MAX)) : 0;
}

// A put whose text comes as the raw request body, UTF-8, with the key in the
// "x-qm" header as percent-encoded JSON {"key": ...}: a long text then never
// goes through JSON on either side.
Status put_raw(Args& a) {
  std::optional<std::string> header = a.header("x-qm");
  if (!header) return fail("Missing x-qm header");
  Json named = Json::parse(percent_decode(*header), nullptr, false);
  Args fields = Args::named(a.command(), named.is_discarded() ? Json() : std::move(named));
  TV_TRY(std::string key, fields.text("key"));
  TV_TRY(std::optional<std::uint64_t> time, fields.optional_u64("time"));
  SharedBytes body = a.take_body();
  std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  if (!is_valid_utf8(text)) return fail(a.invalid("text", "the raw text is not UTF-8"));
  return backup_put(key, body, time_ms(time));
}

}  // namespace

void register_backup_commands(CommandTable& table) {
  table.add("backup_keys", Mode::pooled, [](Args&, AppState&) -> Result<Answer> {
    TV_TRY(std::vector<std::string> keys, backup_keys());
    return Answer(Json(keys));
  });
  table.add("backup_get", Mode::pooled, [](Args& a, AppState&) -> Result<Answer> {
    TV_TRY(std::string key, a.text("key"));
    // With "time": true the answer is {text, time}, so the page can tell
    // which of its stores holds the newer copy.
    Result<bool> with_time = a.boolean("time");
    if (with_time.ok() && *with_time) {
      TV_TRY(std::optional<StampedBackup> found, backup_get_stamped(key));
      if (!found) return Answer(nullptr);
      return Answer(Json{{"text", std::move(found->text)}, {"time", found->time_ms}});
    }
    TV_TRY(std::optional<std::string> text, backup_get(key));
    return text ? Answer(Json(std::move(*text))) : Answer(nullptr);
  });
  table.add("backup_put", Mode::pooled, [](Args& a, AppState&) -> Result<Answer> {
    if (a.is_raw()) {
      TV_CHECK(put_raw(a));
      return Answer(nullptr);
    }
    TV_TRY(std::string key, a.text("key"));
    TV_TRY(std::string text, a.text("text"));
    TV_TRY(std::optional<std::uint64_t> time, a.optional_u64("time"));
    TV_CHECK(backup_put(key, text, time_ms(time)));
    return Answer(nullptr);
  });
  table.add("backup_delete", Mode::pooled, [](Args& a, AppState&) -> Result<Answer> {
    TV_TRY(std::string key, a.text("key"));
    TV_CHECK(backup_delete(key));
    return Answer(nullptr);
  });
}

}  // namespace tv
