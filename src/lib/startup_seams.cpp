// Start-up's calls into the command-line and PATH units.
#include "lib/run.hpp"

namespace tv {

Json second_launch_arguments(const std::vector<std::string>& argv, const std::string&) {
  Json list = Json::array();
  for (std::size_t i = 1; i < argv.size(); ++i) {
    if (!argv[i].empty()) list.push_back(argv[i]);
  }
  return list;
}

void register_on_path_at_start() {}

}  // namespace tv
