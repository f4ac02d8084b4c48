// The application's fixed configuration: identity, the page's content
// security policy and the window operations the page may call.
#pragma once

#include <set>
#include <string>

namespace tv {

inline constexpr const char* kProductName = "Torvane";
inline constexpr const char* kIdentifier = "app.torvane.Editor";
inline constexpr const char* kDescription = "Torvane - a fast, professional, skinnable text and code editor";

// One line of directives; `script_hashes` ("'sha256-...'" items separated by
// blanks) join 'self' in script-src; `ipc_address` is an http address of
// the bridge, left out when empty (the bridge needs none: commands go to the
// ipc: scheme and raw bytes through the web process's byte extension).
std::string content_security_policy(const std::string& script_hashes, const std::string& ipc_address);
const std::set<std::string>& allowed_window_operations();

// The product web site (a build setting), without a final "/".
const char* product_website();

}  // namespace tv
