#include "desktop.hpp"

#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>

#include "asset_table.hpp"
#include "core/name_text.hpp"
#include "desktop_impl.hpp"
#include "key_context.hpp"
#include "main_thread.hpp"
#include "page_script.hpp"

namespace tv::platform {

namespace {

const std::string kPagePrefix = std::string(kPageOrigin) + "/";
constexpr const char* kNoPressureMonitor = "WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR";

// The view shows the page of the asset table and nothing else.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
      std::strncmp(uri, kPagePrefix.c_str(), kPagePrefix.size()) == 0) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// The page draws every menu it has; the web view's own (Back, Forward,
// Reload) would open over it and take the keyboard until dismissed.
gboolean no_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& impl = *static_cast<Desktop::Impl*>(data);
  // While the page listens for the close request it decides, and closes the
  // window itself when it is done.
  if (impl.link && impl.link->listens("window-close-requested")) {
    impl.events->emit("window-close-requested", Json());
    return TRUE;
  }
  return FALSE;
}

gboolean on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto& g = static_cast<Desktop::Impl*>(data)->geometry;
  if (!g.maximized && !g.fullscreen) {
    int x = 0, y = 0, w = 0, h = 0;
    gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
    gtk_window_get_size(GTK_WINDOW(widget), &w, &h);
    g.x = x;
    g.y = y;
    g.width = w;
    g.height = h;
  }
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& g = static_cast<Desktop::Impl*>(data)->geometry;
  g.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  g.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

// The window hides itself on its way out; that hiding is not its state.
// Nothing else can hide it, so it is visible from its first showing on.
void on_show(GtkWidget*, gpointer data) { static_cast<Desktop::Impl*>(data)->geometry.visible = true; }

void on_destroy(GtkWidget* widget, gpointer data) {
  auto& impl = *static_cast<Desktop::Impl*>(data);
  impl.geometry.decorated = gtk_window_get_decorated(GTK_WINDOW(widget));
  if (impl.link) impl.link->detach();
  impl.primary.reset();
  impl.window = nullptr;
  impl.view = nullptr;
  gtk_main_quit();
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Desktop::Impl*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& impl = *static_cast<Desktop::Impl*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, impl.config.product_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

// A page that starts loading replaces the last one, and its listeners.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& impl = *static_cast<Desktop::Impl*>(data);
  if (event != WEBKIT_LOAD_STARTED) return;
  if (impl.link) impl.link->page_replaced();
  // Nor a selection.
  if (impl.primary) impl.primary->set_held(false);
  // A new page has no editor yet: its keys wait until it takes them.
  if (impl.early_keys) impl.early_keys->hold();
}

void on_view_close(WebKitWebView*, gpointer data) {
  auto& impl = *static_cast<Desktop::Impl*>(data);
  if (impl.window) gtk_widget_destroy(impl.window);
}

// The window icon is the page's own icon.svg, drawn by GDK-Pixbuf.
// Files dropped on the window reach the page as absolute paths; other drops
// (text dragged inside the page) stay the web view's.
void on_drag_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time,
                  gpointer user) {
  auto& impl = *static_cast<Desktop::Impl*>(user);
  gchar** uris = gtk_selection_data_get_uris(data);
  if (!uris) return;
  Json paths = Json::array();
  for (gchar** u = uris; *u; ++u) {
    if (GCharPtr path{g_filename_from_uri(*u, nullptr, nullptr)}) paths.push_back(name_to_text(path.get()));
  }
  g_strfreev(uris);
  if (paths.empty()) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  gtk_drag_finish(context, TRUE, FALSE, time);
  Json payload = Json::object();
  payload["paths"] = std::move(paths);
  impl.events->emit("window-file-drop", payload);
}

void set_icon(GtkWindow* window, const AssetTable& assets) {
  const AssetEntry* entry = find_asset(assets, "/icon.svg");
  if (!entry) return;
  auto svg = unpack_asset(assets, *entry);
  if (!svg) return;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("svg", nullptr));
  if (!loader) return;
  gdk_pixbuf_loader_set_size(loader.get(), 256, 256);
  bool ok = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(svg->data()), svg->size(), nullptr);
  ok = gdk_pixbuf_loader_close(loader.get(), nullptr) && ok;
  if (GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr)
    gtk_window_set_icon(window, pixbuf);
}

// The page reports its background colour whenever a skin changes it.
void on_background(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& impl = *static_cast<Desktop::Impl*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  GCharPtr text(jsc_value_to_string(value));
  GdkRGBA rgba;
  if (!text || std::strlen(text.get()) > 63 || !gdk_rgba_parse(&rgba, text.get())) return;
  impl.geometry.background = text.get();
}

// The colour the window shows before the page has ever reported its own:
// the page's theme colour.
constexpr const char* kFirstBackground = "#04091c";

// Paints the window, and the view until the page draws, in the page's last
// background colour, so the window shows at once in the chosen skin.
void paint_window(GtkWidget* window, const std::optional<std::string>& colour) {
  GdkRGBA rgba;
  if (!colour || !gdk_rgba_parse(&rgba, colour->c_str())) return;
  GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
  GCharPtr text(gdk_rgba_to_string(&rgba));
  GCharPtr rule(g_strdup_printf("window#main { background-color: %s; }", text.get()));
  if (gtk_css_provider_load_from_data(css.get(), rule.get(), -1, nullptr)) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
}

void paint_view(WebKitWebView* view, const std::optional<std::string>& colour) {
  GdkRGBA rgba;
  if (!colour || !gdk_rgba_parse(&rgba, colour->c_str())) return;
  rgba.alpha = 1.0;
  webkit_web_view_set_background_color(view, &rgba);
}

// A web context that leaves an idle window asleep. The engine's own
// watchers would otherwise wake it for good: the web process measures its
// memory every 30 s by reading its whole memory map (tens of milliseconds
// for the engine's large reservations), and the window's process polls the
// system's free memory every few seconds, reading it a byte per call. The
// web process still measures itself, only less often; the system-wide poll
// is left off unless the user's environment already says how it should be.
WebKitWebContext* quiet_web_context(WebKitWebsiteDataManager* manager) {
  constexpr double kMemoryPollSeconds = 300;
  const bool ours = std::getenv(kNoPressureMonitor) == nullptr;
  if (ours) setenv(kNoPressureMonitor, "1", 0);
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryPollSeconds);
  auto* context = manager ? g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                         "memory-pressure-settings", memory, nullptr)
                          : g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr);
  webkit_memory_pressure_settings_free(memory);
  // Programs the editor starts do not inherit it.
  if (ours) unsetenv(kNoPressureMonitor);
  return WEBKIT_WEB_CONTEXT(context);
}

bool writable_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

namespace {
bool set_gl_hint = false;  // GDK_GL is ours, not the user's
}  // namespace

bool prefer_software_rendering() {
  glob_t found{};
  bool gpu = ::glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  if (gpu) return false;
  if (!std::getenv("GDK_GL")) set_gl_hint = setenv("GDK_GL", "disable", 0) == 0;
  return true;
}

void forget_rendering_hint() {
  if (set_gl_hint) unsetenv("GDK_GL");
  set_gl_hint = false;
}

Desktop::Desktop(AppConfig config, DesktopOptions options, CallHandler handler) : impl_(std::make_unique<Impl>()) {
  impl_->config = std::move(config);
  impl_->options = std::move(options);
  impl_->handler = std::move(handler);
}

Desktop::~Desktop() = default;

std::shared_ptr<EventSink> Desktop::events() const { return impl_->events; }

// The page's load starts before the window is made: starting the web
// process takes longer than the rest of the start together, and it runs
// meanwhile. The window is drawn at the first turn of the event loop either
// way, in the page's last background colour, so it shows at once in the
// chosen skin.
Status Desktop::create_main_window() {
  Impl& impl = *impl_;
  WindowGeometry g;
  if (impl.options.window_state_file) {
    if (auto saved = load_window_state(*impl.options.window_state_file)) g = *saved;
  }
  const std::optional<std::string> background = g.background ? g.background : std::string(kFirstBackground);
  impl.geometry = g;
  impl.geometry.maximized = impl.geometry.fullscreen = false;  // the state events set these

  // The sandbox binds the storage folders into the web process, and a
  // folder that cannot be made there ends that process at once; storage
  // that cannot be kept is then kept in memory only, for this run.
  // What the web engine stores (local storage, IndexedDB, caches) is the
  // user's alone: its processes start under a umask that lets no one else
  // read what they create. The umask is the user's again once the view has
  // started them, before any command of the page can create a file.
  struct PrivateCreation {
    mode_t was = ::umask(077);
    ~PrivateCreation() { ::umask(was); }
  } private_creation;
  const bool storage_usable = !impl.options.web_data_dir || writable_folder(*impl.options.web_data_dir);
  std::string storage_problem;
  GObjectPtr<WebKitWebsiteDataManager> manager;
  if (!storage_usable) {
    // Said to the page, which then deletes no backup a stored record may still need.
    storage_problem = std::strerror(errno ? errno : EACCES);
    manager.reset(webkit_website_data_manager_new_ephemeral());
  } else if (impl.options.web_data_dir) {
    std::string base = *impl.options.web_data_dir;
    std::string cache = impl.options.web_cache_dir ? *impl.options.web_cache_dir : base + "/cache";
    manager.reset(
        WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", base.c_str(),
                                                 "base-cache-directory", cache.c_str(), nullptr)));
  }
  impl.context.reset(quiet_web_context(manager.get()));
  if (!impl.context) return fail("the web view could not be created");
  register_asset_scheme(impl);
  register_command_scheme(impl);
  // Raw bytes cross through the byte extension; nothing else needs the web
  // process to reach the user's files, so it runs in the sandbox.
  if (impl.options.extension_dir) {
    impl.bytes.load_extension(impl.context.get(), *impl.options.extension_dir, impl.options.automation);
  } else {
    std::fprintf(stderr,
                 "Torvane: the byte extension was not found beside the program; files cannot be read or saved\n");
  }
  webkit_web_context_set_sandbox_enabled(impl.context.get(), TRUE);
  if (impl.options.automation) {
    webkit_web_context_set_automation_allowed(impl.context.get(), TRUE);
    g_signal_connect(impl.context.get(), "automation-started", G_CALLBACK(on_automation_started), &impl);
  }

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  std::string script = page_script(impl.options.run_key, storage_problem);
  // The key goes only into the main frame of the page on the asset origin.
  const gchar* allow[] = {"torvane://localhost/*", nullptr};
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content.get(), user_script);
  webkit_user_script_unref(user_script);
  g_signal_connect(content.get(), "script-message-received::torvaneBackground", G_CALLBACK(on_background), &impl);
  webkit_user_content_manager_register_script_message_handler(content.get(), "torvaneBackground");

  impl.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", impl.context.get(),
                                           "user-content-manager", content.get(), "is-controlled-by-automation",
                                           impl.options.automation ? TRUE : FALSE, nullptr));
  if (!impl.view) return fail("the web view could not be created");
  WebKitSettings* settings = webkit_web_view_get_settings(impl.view);
  webkit_settings_set_enable_developer_extras(settings, impl.options.automation ? TRUE : FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  if (impl.options.software_rendering) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  paint_view(impl.view, background);
  impl.keys.reset(new_key_context(GTK_WIDGET(impl.view)));
  webkit_web_view_set_input_method_context(impl.view, impl.keys.get());
  impl.early_keys = std::make_unique<EarlyKeys>(GTK_WIDGET(impl.view));
  impl.bytes.attach(impl.view);
  g_signal_connect(impl.view, "decide-policy", G_CALLBACK(decide_policy), &impl);
  g_signal_connect(impl.view, "close", G_CALLBACK(on_view_close), &impl);
  g_signal_connect(impl.view, "context-menu", G_CALLBACK(no_context_menu), nullptr);
  g_signal_connect(impl.view, "drag-data-received", G_CALLBACK(on_drag_data), &impl);
  impl.link = std::make_shared<PageLink>(impl.view);
  if (impl.options.extension_dir) {
    // The link lets go of this when the view goes, before the byte channel does.
    impl.link->hold_bytes_with([&impl](RawAnswer bytes) {
      return impl.bytes.hold_answer(std::make_shared<const RawAnswer>(std::move(bytes)));
    });
  }
  impl.link->watch_listening(impl.listen_watch);
  impl.events->add(impl.link);
  // A paste of PRIMARY asks the page for its selection; a page that is not
  // listening answers nothing, and the paste goes on to the web view.
  impl.primary = std::make_unique<PagePrimary>([&impl](std::uint64_t ask) {
    Json payload = Json::object();
    payload["ask"] = ask;
    auto unanswered = [&impl, ask](bool delivered) {
      if (!delivered && impl.primary) impl.primary->answer(ask, std::nullopt);
    };
    if (impl.link && impl.link->attached()) {
      impl.link->post_event_confirmed("primary-wanted", to_js_json(payload), unanswered);
    } else {
      on_main_thread([unanswered] { unanswered(false); });
    }
  });
  g_signal_connect(impl.view, "load-changed", G_CALLBACK(on_load_changed), &impl);

  webkit_web_view_load_uri(impl.view, (kPagePrefix + impl.config.start_page).c_str());

  impl.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!impl.window) {
    gtk_widget_destroy(GTK_WIDGET(impl.view));
    impl.view = nullptr;
    return fail("the window could not be created");
  }
  GtkWindow* window = GTK_WINDOW(impl.window);
  gtk_widget_set_name(impl.window, "main");
  gtk_window_set_role(window, "main");
  gtk_window_set_title(window, impl.config.product_name.c_str());
  GdkGeometry hints{};
  hints.min_width = 640;
  hints.min_height = 400;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_default_size(window, g.width, g.height);
  if (g.x && g.y) gtk_window_move(window, *g.x, *g.y);
  else gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(window, g.decorated ? TRUE : FALSE);
  if (g.maximized) gtk_window_maximize(window);
  if (g.fullscreen) gtk_window_fullscreen(window);

  g_signal_connect(impl.window, "delete-event", G_CALLBACK(on_delete), &impl);
  g_signal_connect(impl.window, "configure-event", G_CALLBACK(on_configure), &impl);
  g_signal_connect(impl.window, "window-state-event", G_CALLBACK(on_window_state), &impl);
  g_signal_connect(impl.window, "destroy", G_CALLBACK(on_destroy), &impl);
  g_signal_connect(impl.window, "show", G_CALLBACK(on_show), &impl);
  paint_window(impl.window, background);
  gtk_container_add(GTK_CONTAINER(impl.window), GTK_WIDGET(impl.view));
  gtk_widget_show(GTK_WIDGET(impl.view));
  // A saved "not visible" is not applied: the page has no way to show the
  // window again, so the editor would run unseen.
  gtk_widget_show(impl.window);
  // The view is the window's only child and takes every key: it holds the
  // keyboard from the start, and gets it back whenever the window does.
  gtk_widget_grab_focus(GTK_WIDGET(impl.view));
  // The icon is drawn from its SVG once the window is up.
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        auto& i = *static_cast<Impl*>(data);
        if (i.window) set_icon(GTK_WINDOW(i.window), i.config.assets);
        return G_SOURCE_REMOVE;
      },
      &impl, nullptr);
  return {};
}

void Desktop::run() {
  gtk_main();
  if (impl_->options.window_state_file) save_window_state(*impl_->options.window_state_file, impl_->geometry);
}

void Desktop::watch_listening(std::function<void(const std::string& event, bool listening)> watch) {
  impl_->listen_watch = watch;
  if (impl_->link) impl_->link->watch_listening(std::move(watch));
}

bool Desktop::listens(const std::string& event) const { return impl_->link && impl_->link->listens(event); }

void Desktop::emit_confirmed(const std::string& event, const Json& payload, std::function<void(bool)> delivered) {
  if (!impl_->link || !impl_->link->attached()) {
    delivered(false);
    return;
  }
  impl_->link->post_event_confirmed(event, to_js_json(payload), std::move(delivered));
}

void Desktop::present() {
  if (impl_->window) gtk_window_present(GTK_WINDOW(impl_->window));
}

}  // namespace tv::platform
