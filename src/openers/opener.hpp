// Handing a file, a folder or a web address to the desktop: the launchers
// are tried in a fixed order until one exits with status 0.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "drives/drive_table.hpp"

namespace tv {

struct OpenerLimits {
  // A launcher still running after this long is taken to have opened the
  // target (some start the handler in the foreground); it is reaped later.
  std::chrono::milliseconds per_launcher{10'000};
};

// The argument list of each launcher for one target, in the order tried.
std::vector<std::vector<std::string>> launcher_commands(const std::string& target);

// Opens one path or address; the failure text of the last launcher otherwise.
Status desktop_open(const std::string& target, const OpenerLimits& limits = {});

// Only http:// and https:// addresses without white space or double quotes.
bool is_openable_url(std::string_view url);

Status sys_open(DriveState& drives, const std::string& drive, const std::vector<std::string>& path,
                const OpenerLimits& limits = {});
Status sys_open_url(const std::string& url, const OpenerLimits& limits = {});

}  // namespace tv
