// Makes the program callable by name from a shell: a link "torvane" in
// ~/.local/bin and a marked PATH block appended to the shell start-up files
// that exist. Runs at every start; a second run changes nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace tv {

struct PathRegistrationReport {
  std::vector<std::string> notes;
  bool changed = false;
};

// Where the registration looks; the defaults are HOME and /proc/self/exe.
struct PathRegistrationEnv {
  std::optional<std::string> home;
  std::function<Result<std::string>()> program_path;

  static PathRegistrationEnv from_process();
};

inline constexpr const char* kPathBlockOpen = "# >>> Torvane (PATH) >>>";
inline constexpr const char* kPathBlockExport = "export PATH=\"$HOME/.local/bin:$PATH\"";
inline constexpr const char* kPathBlockClose = "# <<< Torvane (PATH) <<<";

Result<std::string> home_dir(const PathRegistrationEnv& env);
Result<std::string> local_bin_dir(const PathRegistrationEnv& env);
// The start-up files that exist as regular files (links followed), in order.
std::vector<std::string> shell_rc_files(const std::string& home);
// Equal by components: repeated slashes and a trailing slash don't count.
bool paths_equal(const std::string& a, const std::string& b);

std::string cannot_create_error(const std::string& path, int error_number);
std::string cannot_update_error(const std::string& path, const std::string& reason);

Result<PathRegistrationReport> register_on_path(const PathRegistrationEnv& env);
Result<PathRegistrationReport> register_on_path();

}  // namespace tv
