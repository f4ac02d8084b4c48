// The git command: what the family adds to the command table.
#pragma once

namespace tv {

class CommandTable;

void register_git_commands(CommandTable& table);  // git_info

}  // namespace tv
