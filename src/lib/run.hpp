#pragma once

#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace tv {

namespace platform {
class Desktop;
}

// The whole start-up; never returns.
[[noreturn]] void run(int argc, char** argv);
// Once on the main thread: the PATH registration, then the window "main".
Status setup_hook(platform::Desktop& desktop);
// A later launch's arguments and folder, on the main thread.
void on_second_instance(platform::Desktop* desktop, const std::vector<std::string>& argv, const std::string& cwd);

// The seams to the command-line and PATH units.
Json second_launch_arguments(const std::vector<std::string>& argv, const std::string& cwd);
void register_on_path_at_start();

}  // namespace tv
