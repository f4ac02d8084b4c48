// The page asks once during start-up which files the command line named.
#include "cliargs/cli_commands.hpp"

#include "cliargs/cli_normalize.hpp"
#include "bridge/command_table.hpp"
#include "cliargs/process_args.hpp"

namespace tv {

void register_cli_commands(CommandTable& table) {
  table.add("cli_args", Mode::immediate, [](Args&, AppState&) -> Result<Answer> {
    const auto& argv = process_arguments();
    std::vector<std::string> args;
    if (!argv.empty()) args.assign(argv.begin() + 1, argv.end());
    Json list = Json::array();
    for (auto& item : normalize_cli_list(args, process_cwd(), env_var_lookup, path_exists)) list.push_back(item);
    return Answer(std::move(list));
  });
}

}  // namespace tv
