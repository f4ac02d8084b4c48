/*
 * Parses the built-in JSON list once, on first use, and lets a command line through only if it
 * equals one of the entries word for word.
 */
#include "lsp/server_commands.hpp"

#include <algorithm>

#include "core/json.hpp"

namespace tv {

const std::vector<std::vector<std::string>>& allowed_server_commands() {
  // A file that does not parse allows nothing; the unit tests read it too.
  static const std::vector<std::vector<std::string>> lists = [] {
    std::vector<std::vector<std::string>> out;
    Json parsed = Json::parse(server_commands_json(), nullptr, false);
    if (!parsed.is_array()) return out;
    for (const auto& entry : parsed) {
      if (!entry.is_array() || entry.empty()) continue;
      std::vector<std::string> cmd;
      for (const auto& word : entry) {
        if (word.is_string()) cmd.push_back(word.get<std::string>());
      }
      // One word that is not text drops the whole entry: kept without it, ["a", 1, "b"] would
      // allow the command "a b".
      if (cmd.size() == entry.size()) out.push_back(std::move(cmd));
    }
    return out;
  }();
  return lists;
}

bool is_allowed_server_command(const std::vector<std::string>& cmd) {
  const auto& lists = allowed_server_commands();
  return std::find(lists.begin(), lists.end(), cmd) != lists.end();
}

}  // namespace tv
