// Adding up the sizes and counts of everything below a folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "bridge/app_state.hpp"
#include "bridge/operations.hpp"

namespace tv {

struct DiskUsage {
  std::uint64_t size = 0;   // own sizes of all non-folders (links not followed)
  std::uint64_t files = 0;  // non-folder entries
  std::uint64_t dirs = 0;   // folders below the start
  bool operator==(const DiskUsage&) const = default;
};
Json to_json(const DiskUsage& d);  // {"size", "files", "dirs"}

// A cancel stops the walk and answers the counts so far.
Result<DiskUsage> disk_usage(const std::string& path, const CancelFlag& cancel);

Result<DiskUsage> fs_du(AppState& st, const std::string& drive, const std::vector<std::string>& path, std::uint32_t op);

}  // namespace tv
