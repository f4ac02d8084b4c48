/*
 * Produces the limits placed on the page: a policy string that says what it may load and connect
 * to, and a set of full names for the window operations it may call. The policy is assembled on
 * every call from the caller's two arguments and the build-time web address, while the set is
 * built once and shared by reference.
 */
#include "app_config.hpp"

#include <sstream>
#include <vector>

#ifndef TORVANE_WEBSITE
// A build that overrides this must define it as a quoted string literal, because the policy below
// joins it to a neighbouring literal.
#define TORVANE_WEBSITE "https://torvane.app"
#endif

namespace tv {

const char* product_website() { return TORVANE_WEBSITE; }

std::string content_security_policy(const std::string& script_hashes, const std::string& ipc_address) {
  std::string script_src = "'self'";
  if (!script_hashes.empty()) script_src += " " + script_hashes;
  std::string connect_src = "'self' ipc:";
  if (!ipc_address.empty()) connect_src += " " + ipc_address;
  connect_src += " " TORVANE_WEBSITE;
  return "default-src 'self'; script-src " + script_src +
         "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; connect-src " +
         connect_src + "; object-src 'none'; base-uri 'self'; form-action 'none'; frame-ancestors 'none'";
}

const std::set<std::string>& allowed_window_operations() {
  // A function-local static is initialised once, even when several threads arrive together, so the
  // returned reference stays valid until the program's static objects are destroyed.
  static const std::set<std::string> ops = [] {
    // Neighbouring literals are joined without a separator, so a line that another line follows
    // must end with a blank; without it "version" and "shell_version" would become one name.
    const std::vector<std::pair<const char*, const char*>> groups = {
        {"app",
         "bundle_type identifier name register_listener remove_listener supports_multiple_windows version "
         "shell_version"},
        {"event", "emit emit_to listen unlisten"},
        {"image", "from_bytes from_path new rgba size"},
        {"menu",
         "append create_default get insert is_checked is_enabled items new popup prepend remove remove_at "
         "set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
         "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text"},
        {"path", "basename dirname extname is_absolute join normalize resolve resolve_directory"},
        {"resources", "close"},
        {"tray",
         "get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template set_menu "
         "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible"},
        {"webview",
         "get_all_webviews give_primary hold_primary internal_toggle_devtools page_takes_keys read_primary "
         "set_page_shortcuts "
         "set_webview_zoom webview_position webview_size"},
        {"window",
         "activity_name available_monitors close current_monitor cursor_position destroy get_all_windows "
         "inner_position inner_size internal_toggle_maximize is_always_on_top is_closable is_decorated "
         "is_enabled is_focused is_fullscreen is_maximizable is_maximized is_minimizable is_minimized "
         "is_resizable is_visible monitor_from_point outer_position outer_size primary_monitor "
         "scale_factor scene_identifier set_title theme title"},
        {"window-state", "filename restore_state save_window_state"},
    };
    std::set<std::string> out;
    for (const auto& [group, names] : groups) {
      std::istringstream in(names);
      // Reading by blanks splits the names: group "event" with "emit" gives "plugin:event|emit".
      std::string name;
      while (in >> name) out.insert(std::string("plugin:") + group + "|" + name);
    }
    return out;
  }();
  return ops;
}

}  // namespace tv
