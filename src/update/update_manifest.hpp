// The update manifest of the product web site and the record the page gets:
// strict reading (a repeated key at any depth, a wrong type or text after the
// object makes it invalid), version comparison, and the answer's fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace tv {

inline constexpr std::size_t kManifestMaxBytes = 65536;

struct Manifest {
  std::optional<std::string> version;
  std::optional<std::string> latest;
  std::optional<std::string> url;
  std::vector<std::string> notes;  // a text manifest value is one entry
  bool notes_is_list = false;
};

struct UpdateInfo {
  std::string current;
  std::string latest;
  bool newer = false;
  std::string url;
  std::string notes;
};

// nullopt for anything but a well-formed manifest of at most kManifestMaxBytes.
std::optional<Manifest> parse_manifest(std::string_view body);

// "v1.17.2" -> {1, 17, 2}; leading lower-case "v"s go, each part is its leading
// digits (0 when none or past 64 bits).
std::vector<std::uint64_t> version_numbers(std::string_view text);

// False when every number of `latest` is 0; otherwise list order, a longer list
// winning when one is a prefix of the other.
bool is_newer_version(std::string_view latest, std::string_view current);

UpdateInfo update_info_from(const Manifest& m, const std::string& current, const std::string& download_page);

// The answer of a failed check: only `current` is set.
UpdateInfo failed_update_info(const std::string& current);

// {current, latest, newer, url, notes} in that order.
Json update_info_json(const UpdateInfo& info);

}  // namespace tv
