// The file-association commands: what the family adds to the command table.
#pragma once

namespace tv {

class CommandTable;

void register_assoc_commands(CommandTable& table);  // assoc_status, assoc_set, assoc_restore, assoc_restore_all

}  // namespace tv
