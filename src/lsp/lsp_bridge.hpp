// The three language-server commands over the registry in AppState, and
// the stop of every server at exit. The back end knows nothing of the
// protocol's content: messages pass as JSON text both ways.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/channel.hpp"
#include "core/result.hpp"
#include "bridge/app_state.hpp"
#include "lsp/lsp_server.hpp"

namespace tv {

// Starts the server for the page's client `id`; `cmd` must be one of the
// known server command lines, `cwd` an absolute folder or absent. A server
// already registered under `id` is stopped, after the registry lock is let go.
Status lsp_start(AppState& st, std::uint32_t id, const std::vector<std::string>& cmd,
                 const std::optional<std::string>& cwd, Channel out, const LspLimits& limits = {});
// Queues one message for the server; answers at once.
Status lsp_write(AppState& st, std::uint32_t id, std::string json);
// Stops and forgets the server; nothing for an id that is not registered.
void lsp_stop(AppState& st, std::uint32_t id);

// Stops one server: its input closed, its process group killed, the server reaped.
void kill_language_server(LspServer& server);
// The exit's clean-up: takes every server out of the registry, then stops each.
void stop_language_servers(AppState& st);

}  // namespace tv
