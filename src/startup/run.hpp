#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"

namespace tv {

namespace platform {
class Desktop;
class HandOver;
}  // namespace platform
class HandOverQueue;

// The whole start-up; never returns.
[[noreturn]] void run(int argc, char** argv);
// Once on the main thread: the PATH registration, then the window "main".
Status setup_hook(platform::Desktop& desktop);
// A later launch's arguments and folder, on the main thread: held until the
// page listens for them; the launch is answered once the page took them.
void on_second_instance(platform::Desktop* desktop, const std::shared_ptr<HandOverQueue>& queue,
                        const std::vector<std::string>& argv, const std::string& cwd, platform::HandOver answer,
                        std::chrono::milliseconds wait);

// The seams to the command-line and PATH units.
Json second_launch_arguments(const std::vector<std::string>& argv, const std::string& cwd);
void register_on_path_at_start();

}  // namespace tv
