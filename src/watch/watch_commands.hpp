// The watch command: what the family adds to the command table.
#pragma once

namespace tv {

class CommandTable;

void register_watch_commands(CommandTable& table);  // watch_set

}  // namespace tv
