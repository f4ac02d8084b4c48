// The full command table: every family's commands and the bridge's own.
#pragma once

#include "bridge/command_table.hpp"

namespace tv {

void register_core_commands(CommandTable& table);  // fs_info, fs_cancel, fs_op_done

CommandTable build_command_table();

}  // namespace tv
