// The bridge entries of the backup store; the bodies touch only its folder.
#include "core/percent.hpp"
#include "core/utf8.hpp"
#include "lib/backup_store.hpp"
#include "lib/command_table.hpp"

namespace tv {

namespace {

// A put whose text comes as the raw request body, UTF-8, with the key in the
// "x-qm" header as percent-encoded JSON {"key": ...}: a long text then never
// goes through JSON on either side.
Status put_raw(Args& a) {
  std::optional<std::string> header = a.header("x-qm");
  if (!header) return fail("Missing x-qm header");
  Json named = Json::parse(percent_decode(*header), nullptr, false);
  TV_TRY(std::string key, Args::named(a.command(), named.is_discarded() ? Json() : std::move(named)).text("key"));
  SharedBytes body = a.take_body();
  std::span<const std::uint8_t> bytes = body.span();
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!is_valid_utf8(text)) return fail(a.invalid("text", "the raw text is not UTF-8"));
  return backup_put(key, text);
}

}  // namespace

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
    if (a.is_raw()) {
      TV_CHECK(put_raw(a));
      return Answer(nullptr);
    }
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
