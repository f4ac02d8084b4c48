/*
 * Starts, feeds and stops language servers, which are kept by id in the lsp_servers map of the
 * shared state. Each function holds the map's lock just long enough to look up, swap or remove a
 * pointer, and starts, writes to or stops a server outside it, so a slow server does not block
 * calls for the others.
 */
#include "lsp/lsp_bridge.hpp"

#include <map>
#include <memory>
#include <utility>

#include "lsp/server_commands.hpp"

namespace tv {

Status lsp_start(AppState& st, std::uint32_t id, const std::vector<std::string>& cmd,
                 const std::optional<std::string>& cwd, Channel out, const LspLimits& limits) {
  if (cmd.empty() || cmd[0].empty()) return fail("No language server command");
  // Only the servers of the page's own table run: the command comes from
  // the page, and the page must never start anything else.
  if (!is_allowed_server_command(cmd)) return fail("Unknown language server command");
  if (cwd && (cwd->empty() || (*cwd)[0] != '/')) return fail("The language server's folder must be an absolute path");

  // Started before the map is touched, so a failed start leaves a server already running under
  // this id in place.
  TV_TRY(std::shared_ptr<LspServer> server, LspServer::start(cmd, cwd.value_or(""), std::move(out), limits));

  std::shared_ptr<LspServer> replaced;
  st.lsp_servers.with([&](auto& map) {
    auto& slot = map[id];
    // An id that is already in use gets the new server; the old one is carried out of the lock and
    // stopped below.
    replaced = std::exchange(slot, std::move(server));
  });
  if (replaced) kill_language_server(*replaced);
  return {};
}

Status lsp_write(AppState& st, std::uint32_t id, std::string json) {
  // The copied pointer keeps the server object alive during the write, even if lsp_stop removes it
  // from the map meanwhile.
  std::shared_ptr<LspServer> server = st.lsp_servers.with([&](auto& map) -> std::shared_ptr<LspServer> {
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
  });
  if (!server) return fail("The language server is not running");
  return server->write(std::move(json));
}

void lsp_stop(AppState& st, std::uint32_t id) {
  std::shared_ptr<LspServer> server = st.lsp_servers.with([&](auto& map) -> std::shared_ptr<LspServer> {
    auto it = map.find(id);
    if (it == map.end()) return nullptr;
    auto taken = std::move(it->second);
    map.erase(it);
    return taken;
  });
  if (server) kill_language_server(*server);
}

void kill_language_server(LspServer& server) { server.stop(); }

void stop_language_servers(AppState& st) {
  std::map<std::uint32_t, std::shared_ptr<LspServer>> servers;
  // Swapping empties the map in one step, so later lookups no longer find servers that are being
  // stopped.
  st.lsp_servers.with([&](auto& map) { servers.swap(map); });
  for (auto& [id, server] : servers) kill_language_server(*server);
}

}  // namespace tv
