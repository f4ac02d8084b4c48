// The user-tool commands: what the family adds to the command table.
#pragma once

namespace tv {

class CommandTable;

void register_tool_commands(CommandTable& table);  // sys_run, sys_terminal

}  // namespace tv
