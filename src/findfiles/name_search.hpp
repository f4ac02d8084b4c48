// The single-threaded name and content search: files and folders whose
// names match, or, given a needle, the matching files that contain it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/channel.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "bridge/app_state.hpp"

namespace tv {

inline constexpr std::size_t kSearchHitLimit = 3000;
inline constexpr std::uint64_t kSearchLargest = 8388607;  // one byte under 8 MiB

struct SearchRequest {
  std::string drive;
  std::vector<std::string> path;
  std::string pattern;
  std::optional<std::string> needle;
  std::uint32_t op = 0;
  Channel progress;
};

struct SearchHit {
  std::vector<std::string> path;
  bool is_dir = false;
};
Json to_json(const std::vector<SearchHit>& hits);  // [{path, isDir}, ...]

Result<std::vector<SearchHit>> fs_search(AppState& st, const SearchRequest& request);

}  // namespace tv
