// The language-server command lines the editor may start. The list lives in
// web/lsp/server-commands.json, which the page's server table is checked
// against; the build copies it in here, so the two halves cannot drift.
#pragma once

#include <string>
#include <vector>

namespace tv {

// The JSON text of that file, as built in.
const char* server_commands_json();

// The lists, program first, in the file's order.
const std::vector<std::vector<std::string>>& allowed_server_commands();

// True when `cmd` is one of those lists exactly (every element, same order).
bool is_allowed_server_command(const std::vector<std::string>& cmd);

}  // namespace tv
