// SHA-256 and SHA-1 of one file, read once, the two digests side by side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "bridge/app_state.hpp"
#include "bridge/operations.hpp"

namespace tv {

struct HashInfo {
  std::string sha256;
  std::string sha1;
  std::uint64_t size = 0;
};
Json to_json(const HashInfo& h);  // {"sha256", "sha1", "size"}

inline constexpr std::size_t kHashBlock = 1u << 20;

std::string to_hex(const unsigned char* bytes, std::size_t size);

// Fails with "Cancelled" when the flag is set before or between blocks.
Result<HashInfo> hash_file(const std::string& path, const CancelFlag& cancel);

Result<HashInfo> fs_hash(AppState& st, const std::string& drive, const std::vector<std::string>& path,
                         std::uint32_t op);

}  // namespace tv
