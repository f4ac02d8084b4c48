// The bridge's own small commands (the file-system information record and the
// two immediate operation-registry commands) and the assembly of the full
// table from every family's registration.
#include "startup/command_families.hpp"

#include "assoc/assoc_commands.hpp"
#include "backups/backup_commands.hpp"
#include "cliargs/cli_commands.hpp"
#include "drives/fs_info.hpp"
#include "findfiles/findfiles_commands.hpp"
#include "fsops/fsops_commands.hpp"
#include "git/git_commands.hpp"
#include "lsp/lsp_commands.hpp"
#include "openers/opener_commands.hpp"
#include "startup/app_config.hpp"
#include "startup/portable.hpp"
#include "tools/tool_commands.hpp"
#include "update/update_check.hpp"
#include "watch/watch_commands.hpp"

namespace tv {

void register_core_commands(CommandTable& table) {
  // The portable state is looked up again on each call, so the answer follows the marker file as
  // it is at that moment.
  table.add("fs_info", Mode::pooled,
            [](Args&, AppState& st) -> Result<Answer> { return Answer(fs_info(st.drives, is_portable())); });
  table.add("fs_cancel", Mode::immediate, [](Args& a, AppState& st) -> Result<Answer> {
    // A missing or unusable "op" returns its error here, before the registry is touched.
    TV_TRY(auto op, a.u32("op"));
    // This only raises the flag and answers at once; it does not wait for the operation to notice
    // it and end.
    st.ops.op_cancel_flag(op)->store(true);
    return Answer(nullptr);
  });
  table.add("fs_op_done", Mode::immediate, [](Args& a, AppState& st) -> Result<Answer> {
    TV_TRY(auto op, a.u32("op"));
    // Drops the registry's entry for this number, whereas fs_cancel leaves the entry to the
    // operation.
    st.ops.remove_operation(op);
    return Answer(nullptr);
  });
}

// Uses the web site fixed at build time; the other overload does the assembly for both.
CommandTable build_command_table() { return build_command_table(product_website()); }

// Each call fills a new table and returns it by value. A new family has to be registered here for
// its commands to be in the table.
CommandTable build_command_table(const std::string& website) {
  CommandTable table;
  register_core_commands(table);
  register_fsio_commands(table);
  register_watch_commands(table);
  register_fstree_commands(table);
  register_cli_commands(table);
  register_backup_commands(table);
  register_git_commands(table);
  register_opener_commands(table);
  register_assoc_commands(table);
  register_findfiles_commands(table);
  register_lsp_commands(table);
  register_tool_commands(table);
  // Of all the families, only this one is given the web site.
  register_update_commands(table, website);
  return table;
}

}  // namespace tv
