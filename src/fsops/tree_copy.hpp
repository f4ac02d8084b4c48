// Copying one file with progress messages and cancel. Small files go straight
// into the target; large ones through a temporary sibling that replaces the
// target only once it is complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/channel.hpp"
#include "core/result.hpp"
#include "bridge/app_state.hpp"
#include "bridge/operations.hpp"

namespace tv {

inline constexpr std::uint64_t kLargeCopyThreshold = 64ull << 20;
inline constexpr std::size_t kCopyBlock = 8u << 20;

// Copies `from` to `to` (parents created); each progress message is the count
// of bytes written since the previous one.
Status copy_file_with_progress(const std::string& from, const std::string& to, const CancelFlag& cancel,
                               const Channel& progress);

Status fs_copy(AppState& st, const std::string& from_drive, const std::vector<std::string>& from_path,
               const std::string& to_drive, const std::vector<std::string>& to_path, std::uint32_t op,
               const Channel& progress);

}  // namespace tv
