// The page files embedded in the executable at build time (generated).
#pragma once

#include "platform/bridge_types.hpp"

namespace tv {

platform::AssetTable embedded_assets();
// "'sha256-...'" of every script file in the table, blank-separated.
const char* embedded_script_hashes();

}  // namespace tv
