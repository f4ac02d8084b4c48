// The branch and the committed text of a file, from the git program.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "drives/drive_table.hpp"

namespace tv {

struct GitInfo {
  std::string branch;
  std::optional<std::string> head;  // LF line ends; none when not committed or too large
};
Json to_json(const GitInfo& info);  // {"branch", "head"} in that order

struct GitRunLimits {
  std::chrono::milliseconds per_run{10'000};  // a git run alive longer is killed
  std::size_t head_bytes = 8'388'608;         // committed text kept at most
};

// Nothing when the file is not in a repository or git cannot tell the
// branch; the resolver's sentence when the drive path does not resolve.
Result<std::optional<GitInfo>> git_info(DriveState& drives, const std::string& drive,
                                        const std::vector<std::string>& path, const GitRunLimits& limits = {});

// The same for a real path.
std::optional<GitInfo> git_info_for_path(const std::string& file, const GitRunLimits& limits = {});

}  // namespace tv
