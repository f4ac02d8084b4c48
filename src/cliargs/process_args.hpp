// The process's own command line and working folder, recorded once at start.
#pragma once

#include <string>
#include <vector>

namespace tv {

void set_process_arguments(std::vector<std::string> argv, std::string cwd);
// argv as the process received it, program name first.
const std::vector<std::string>& process_arguments();
const std::string& process_cwd();

}  // namespace tv
