/*
 * Gathers the drives, the home folder, the user name and a few fixed facts into one JSON object; a
 * home that can't be found becomes null, a missing user name an empty string.
 */
#include "fs_info.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "core/utf8.hpp"

namespace tv {

namespace {

std::string home_folder() {
  // An empty HOME counts as unset, and the password database is asked instead.
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

std::string user_name() {
  for (const char* name : {"USERNAME", "USER"}) {
    const char* v = std::getenv(name);
    // A value that is not valid UTF-8 is passed over like an unset one.
    if (v && is_valid_utf8(v)) return v;
  }
  return "";
}

}  // namespace

Json fs_info(DriveState& drives, bool portable) {
  Json info = Json::object();
  info["platform"] = "linux";
  Json list = Json::array();
  for (const auto& d : drives.build_drive_table()) list.push_back(to_json(d));
  info["drives"] = std::move(list);
  Json home = nullptr;
  if (std::string h = home_folder(); !h.empty()) {
    if (auto located = drives.locate_on_drive(h)) home = to_json(*located);
  }
  info["home"] = std::move(home);
  info["user"] = user_name();
  info["sep"] = "/";
  info["version"] = TORVANE_VERSION;
  info["portable"] = portable;
  return info;
}

}  // namespace tv
