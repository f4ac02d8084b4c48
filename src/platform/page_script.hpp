#pragma once

#include <string>

namespace tv::platform {

inline constexpr const char* kPageOrigin = "torvane://localhost";
inline constexpr const char* kCommandBase = "ipc://localhost/";
inline constexpr const char* kKeyHeader = "Torvane-Invoke-Key";

// The script interface put into the page's main frame before its own scripts:
// window.__TORVANE__ {invoke, channel, dropChannel, listen}.
// `storage_problem`: why the web view's own storage is kept in memory only
// this run (empty when it is kept on disk); the page reads it as
// `storageProblem`.
std::string page_script(const std::string& run_key, const std::string& storage_problem = "");

}  // namespace tv::platform
