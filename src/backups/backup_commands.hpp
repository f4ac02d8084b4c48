// The backup commands: what the family adds to the command table.
#pragma once

namespace tv {

class CommandTable;

void register_backup_commands(CommandTable& table);  // backup_keys, backup_get, backup_put, backup_delete

}  // namespace tv
