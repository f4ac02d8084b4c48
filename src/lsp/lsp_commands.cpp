// The bridge entries of the language servers.
#include "lsp/lsp_commands.hpp"

#include "core/name_text.hpp"
#include "bridge/command_table.hpp"
#include "lsp/lsp_bridge.hpp"

namespace tv {

void register_lsp_commands(CommandTable& table) {
  table.add("lsp_start", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(std::uint32_t id, a.u32("id"));
    TV_TRY(std::vector<std::string> cmd, a.texts("cmd"));
    TV_TRY(std::optional<std::string> cwd, a.optional_text("cwd"));
    TV_TRY(Channel out, a.channel("out"));
    // The folder is the page's text of a path (fs_abs): back to its bytes.
    if (cwd) cwd = text_to_name(*cwd);
    TV_CHECK(lsp_start(st, id, cmd, cwd, std::move(out)));
    return Answer(nullptr);
  });
  table.add("lsp_write", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(std::uint32_t id, a.u32("id"));
    TV_TRY(std::string json, a.text("json"));
    TV_CHECK(lsp_write(st, id, std::move(json)));
    return Answer(nullptr);
  });
  table.add("lsp_stop", Mode::pooled, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(std::uint32_t id, a.u32("id"));
    lsp_stop(st, id);
    return Answer(nullptr);
  });
}

}  // namespace tv
