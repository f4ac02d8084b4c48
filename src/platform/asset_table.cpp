/*
 * Finds an entry by comparing paths exactly, one after another, and decodes its slice of the blob
 * in one call into a buffer sized from the entry.
 */
#include "asset_table.hpp"

#include <brotli/decode.h>

namespace tv::platform {

const AssetEntry* find_asset(const AssetTable& table, const std::string& path) {
  for (unsigned long i = 0; i < table.count; ++i) {
    if (path == table.entries[i].path) return &table.entries[i];
  }
  return nullptr;
}

std::optional<std::string> unpack_asset(const AssetTable& table, const AssetEntry& entry) {
  std::string out(entry.raw_size, '\0');
  std::size_t size = out.size();
  auto* target = reinterpret_cast<std::uint8_t*>(out.data());
  // size goes in as the buffer's capacity and comes back as the decoded length, so a shorter
  // result is rejected too.
  if (BrotliDecoderDecompress(entry.size, table.blob + entry.offset, &size, target) != BROTLI_DECODER_RESULT_SUCCESS ||
      size != entry.raw_size) {
    return std::nullopt;
  }
  return out;
}

}  // namespace tv::platform
