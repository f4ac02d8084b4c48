// Private to the platform layer: the state behind Desktop.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "desktop.hpp"
#include "gobject_ptr.hpp"
#include "loopback_server.hpp"
#include "page_link.hpp"
#include "window_state.hpp"
#include "worker_pool.hpp"

namespace tv::platform {

struct Desktop::Impl {
  AppConfig config;
  DesktopOptions options;
  CallHandler handler;
  std::shared_ptr<PageEvents> events = std::make_shared<PageEvents>();
  GObjectPtr<WebKitWebContext> context;
  GtkWidget* window = nullptr;  // owned by GTK until destroyed
  WebKitWebView* view = nullptr;
  std::shared_ptr<PageLink> link;
  WindowGeometry geometry;
  std::map<std::string, std::string> pickups;  // large raw answers waiting for the page (main thread)
  unsigned long next_pickup = 0;
};

// Raw answers above this size are fetched from the loopback server.
inline constexpr std::size_t kPickupThreshold = 256 * 1024;
inline constexpr const char* kPickupType = "application/x-torvane-pickup";
// Keeps a large answer for the page to fetch from the loopback server; answers its id.
std::string store_pickup(Desktop::Impl& impl, std::string bytes);
std::optional<std::string> take_pickup(Desktop::Impl& impl, const std::string& id);

// Hands one call to the application (or the window operations); used by both transports.
void dispatch_call(Desktop::Impl& impl, std::string command, Headers headers, Bytes body, Responder reply);

// Opens the print dialog of the window's web view (main thread).
Status print_window_view(Desktop::Impl& impl);

// Scheme handlers, each in its own unit.
void register_asset_scheme(Desktop::Impl& impl);
void register_command_scheme(Desktop::Impl& impl);
// Lets the loopback server hand its calls to this desktop.
void attach_loopback_server(LoopbackServer& server, Desktop::Impl& impl);
// The framework's own window operations ("plugin:group|name"), answered on the main thread.
void handle_window_operation(Desktop::Impl& impl, const std::string& name, const std::string& body, Responder reply);

}  // namespace tv::platform
