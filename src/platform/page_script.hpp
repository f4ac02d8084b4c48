#pragma once

#include <string>

namespace tv::platform {

inline constexpr const char* kPageOrigin = "torvane://localhost";
inline constexpr const char* kCommandBase = "ipc://localhost/";
inline constexpr const char* kKeyHeader = "Torvane-Invoke-Key";

// The script interface put into the page's main frame before its own scripts:
// window.__TORVANE__ {invoke, channel, dropChannel, listen}.
std::string page_script(const std::string& run_key);

}  // namespace tv::platform
