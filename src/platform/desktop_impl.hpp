// Private to the platform layer: the state behind Desktop.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "desktop.hpp"
#include "early_keys.hpp"
#include "gobject_ptr.hpp"
#include "byte_channel.hpp"
#include "page_link.hpp"
#include "page_primary.hpp"
#include "page_script.hpp"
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
  GObjectPtr<WebKitInputMethodContext> keys;  // the view's input method, passing the page's chords
  std::unique_ptr<EarlyKeys> early_keys;      // keys typed before the page takes them
  std::shared_ptr<PageLink> link;
  std::unique_ptr<PagePrimary> primary;  // PRIMARY answered with the page's whole selection
  PageLink::ListenWatch listen_watch;    // told when the page starts or stops listening
  WindowGeometry geometry;
  ByteChannel bytes{std::string(kPageOrigin) + "/"};  // raw answers and bodies (main thread)
};

// Hands one call to the application (or the window operations).
void dispatch_call(Desktop::Impl& impl, std::string command, Headers headers, SharedBytes body, bool raw,
                   Responder reply);

// Opens the print dialog of the window's web view (main thread).
Status print_window_view(Desktop::Impl& impl);

// Scheme handlers, each in its own unit.
void register_asset_scheme(Desktop::Impl& impl);
void register_command_scheme(Desktop::Impl& impl);
// The framework's own window operations ("plugin:group|name"), answered on the main thread.
// A raw body (`raw`) comes only with the operation that takes one.
void handle_window_operation(Desktop::Impl& impl, const std::string& name, const std::string& body, bool raw,
                             const Headers& headers, Responder reply);

}  // namespace tv::platform
