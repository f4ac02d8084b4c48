// The find-in-files commands: what the family adds to the command table.
#pragma once

namespace tv {

class CommandTable;

void register_findfiles_commands(CommandTable& table);  // fs_find_candidates, fs_read_many, fs_index_walk, fs_search

}  // namespace tv
