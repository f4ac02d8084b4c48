// The opener commands: what the family adds to the command table.
#pragma once

namespace tv {

class CommandTable;

void register_opener_commands(CommandTable& table);  // sys_open, sys_open_url, print_page

}  // namespace tv
