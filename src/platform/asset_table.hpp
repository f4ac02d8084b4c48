// Looking up and unpacking a file of the embedded asset table.
#pragma once

#include <optional>
#include <string>

#include "bridge_types.hpp"

namespace tv::platform {

const AssetEntry* find_asset(const AssetTable& table, const std::string& path);
// The file's bytes, Brotli-decoded; nothing when the stored data is damaged.
std::optional<std::string> unpack_asset(const AssetTable& table, const AssetEntry& entry);

}  // namespace tv::platform
