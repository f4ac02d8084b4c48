// The command-line command: what the family adds to the command table.
#pragma once

namespace tv {

class CommandTable;

void register_cli_commands(CommandTable& table);  // cli_args

}  // namespace tv
