// The desktop shell: one GTK window "main" with a WebKitGTK web view that
// loads the page from the asset table and reaches the application through
// the command scheme. Main thread only, except events(), which any thread may use.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bridge_types.hpp"
#include "core/channel.hpp"
#include "core/result.hpp"

namespace tv::platform {

struct DesktopOptions {
  std::string run_key;
  std::optional<std::string> web_data_dir;       // the web view's own storage; default place when absent
  std::optional<std::string> web_cache_dir;      // its caches; "cache" in web_data_dir when absent
  std::optional<std::string> window_state_file;  // ".window-state.json"
  bool automation = false;                       // allow a WebDriver session to drive the view
  std::optional<std::string> extension_dir;      // the byte extension's folder (find_extension_dir)
  bool software_rendering = false;               // no GPU: the web view draws without GL
};

// True when the machine has no GPU render node, so that any GL would be a
// software renderer: then GDK is told not to set GL up (unless the user set
// GDK_GL), and the web view draws without it. Call before GTK starts.
bool prefer_software_rendering();
// Takes the GDK_GL set above out of the environment again once GTK has read
// it, so that programs the editor starts do not inherit it.
void forget_rendering_hint();

class Desktop {
 public:
  Desktop(AppConfig config, DesktopOptions options, CallHandler handler);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Creates the window "main" (1280 by 840, at least 640 by 400, centred),
  // restoring the geometry saved at the last exit.
  Status create_main_window();
  // Runs the event loop until the window is gone; saves the window state.
  void run();
  // Brings the window to the front.
  void present();
  // Broadcasts events to every page.
  std::shared_ptr<EventSink> events() const;
  // Tells `watch` each time the page starts or stops listening for an
  // event; a page that reloads stops listening to all of them.
  void watch_listening(std::function<void(const std::string& event, bool listening)> watch);
  bool listens(const std::string& event) const;
  // One event to the page; `delivered` learns whether a listener of the
  // page received it.
  void emit_confirmed(const std::string& event, const Json& payload, std::function<void(bool)> delivered);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv::platform
