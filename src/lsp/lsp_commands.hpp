// The language-server commands: what the family adds to the command table.
#pragma once

namespace tv {

class CommandTable;

void register_lsp_commands(CommandTable& table);  // lsp_start, lsp_write, lsp_stop

}  // namespace tv
