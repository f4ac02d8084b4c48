// The update check as the command runs it, with its limits and proxies as
// parameters so tests can run it against servers of their own.
#pragma once

#include <string>

#include "update/update_fetch.hpp"
#include "update/update_manifest.hpp"

namespace tv {

class CommandTable;

// `website` without a final "/"; the manifest is at "/update.json" on it.
UpdateInfo check_for_update(const std::string& website, const FetchLimits& limits, const ProxyEnv& proxies,
                            FetchStop* stop = nullptr);

void register_update_commands(CommandTable& table, std::string website);

}  // namespace tv
