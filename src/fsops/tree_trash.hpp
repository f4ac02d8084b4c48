// A freedesktop.org trash client: moves an entry into the home trash or into
// the trash at the top of the entry's own mount, with its ".trashinfo" file.
#pragma once

#include <optional>
#include <string>

#include "core/result.hpp"

namespace tv {

struct TrashPlaces {
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> home;
  std::string mounts_file = "/proc/mounts";
  std::string mounts_fallback = "/etc/mtab";

  static TrashPlaces from_environment();
};

// On failure the error holds a short description (no full sentence).
Status move_to_trash(const std::string& path, const TrashPlaces& places);

// Path= value of an info file: the path with everything but unreserved
// characters and "/" percent-encoded.
std::string trash_info_path(const std::string& path);

}  // namespace tv
