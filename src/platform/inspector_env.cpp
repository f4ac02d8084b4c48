/*
 * Scans the environment by prefix and unsets the matches in a second pass.
 */
#include "inspector_env.hpp"

#include <glib.h>

#include <string>
#include <vector>

extern char** environ;

namespace tv::platform {

void forget_inspector_servers() {
  static const std::string prefix = "WEBKIT_INSPECTOR";
  std::vector<std::string> names;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string text = *entry;
    if (text.compare(0, prefix.size(), prefix) == 0) names.push_back(text.substr(0, text.find('=')));
  }
  // Unsetting a variable can shift the entries of environ, so it waits until the scan is over.
  for (const auto& name : names) g_unsetenv(name.c_str());
}

}  // namespace tv::platform
