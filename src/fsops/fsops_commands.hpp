// The file commands: what the family adds to the command table.
#pragma once

namespace tv {

class CommandTable;

void register_fsio_commands(
    CommandTable& table);  // listing, reading, line counting, writing, locating, leftover part files
void register_fstree_commands(CommandTable& table);  // mkdir, rename, remove, copy, hash, du

}  // namespace tv
