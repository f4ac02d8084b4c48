// Start-up's calls into the command-line and PATH units.
#include <cstdio>

#include "cliargs/cli_normalize.hpp"
#include "startup/path_registration.hpp"
#include "startup/run.hpp"

namespace tv {

// An empty array matters: on_second_instance then accepts the launch at once and queues nothing.
Json second_launch_arguments(const std::vector<std::string>& argv, const std::string& cwd) {
  Json list = Json::array();
  for (auto& item : second_instance_args(argv, cwd)) list.push_back(std::move(item));
  return list;
}

// A failure is only printed, so setup_hook still goes on to create the window.
void register_on_path_at_start() {
  auto report = register_on_path();
  if (!report.ok()) std::fprintf(stderr, "Torvane: could not register on the PATH: %s\n", report.message().c_str());
}

}  // namespace tv
