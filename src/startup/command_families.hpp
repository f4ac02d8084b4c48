// The full command table: every family's commands and the bridge's own.
#pragma once

#include <string>

#include "bridge/command_table.hpp"

namespace tv {

void register_core_commands(CommandTable& table);  // fs_info, fs_cancel, fs_op_done

// The update check asks `website` for its manifest (the product web site;
// tests point it at a server of their own).
CommandTable build_command_table(const std::string& website);
CommandTable build_command_table();

}  // namespace tv
