// The framework's own operations the page may call on its window, by name
// "plugin:group|command". Only names in the application's allow-list pass;
// of those, the ones this shell carries out are below.
#include <cmath>

#include "core/json.hpp"
#include "core/json_args.hpp"
#include "desktop_impl.hpp"
#include "key_context.hpp"
#include "page_link.hpp"
#include "page_primary.hpp"
#include "primary_selection.hpp"

namespace tv::platform {

namespace {

// Callers pass sizes already multiplied by the scale factor; nothing is converted here.
Json size_json(int w, int h) {
  Json j = Json::object();
  j["width"] = w;
  j["height"] = h;
  return j;
}

Json position_json(int x, int y) {
  Json j = Json::object();
  j["x"] = x;
  j["y"] = y;
  return j;
}

// Event names are letters and digits of any alphabet and "-", "/", ":", "_".
bool valid_event_name(const std::string& name) {
  // The explicit length makes g_utf8_validate fail on a NUL inside the name, so the loop below,
  // which stops at the first NUL, sees the whole name. It must come first, because the g_utf8
  // stepping calls require valid UTF-8.
  if (name.empty() || !g_utf8_validate(name.c_str(), static_cast<gssize>(name.size()), nullptr)) return false;
  for (const char* p = name.c_str(); *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    // "tab:öffnen/1" passes; "tab.open" and "tab open" fail, on the dot and on the space.
    if (!g_unichar_isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  }
  return true;
}

}  // namespace

// Runs one named operation and answers through `reply`. The order of the checks matters:
// allow-list first, then give_primary, then the refusal of raw bodies, the parsing of JSON
// arguments and the window check. Branches further down may therefore rely on `args` being an
// object and `window` being non-null.
void handle_window_operation(Desktop::Impl& impl, const std::string& name, const std::string& body, bool raw,
                             const Headers& headers, Responder reply) {
  // The whole name, "plugin:" prefix included, must be in the list. A refused call ends here,
  // before its body is parsed.
  if (!impl.config.window_operations.count(name)) {
    reply(Reply::error(name + " not allowed. Permissions associated with this command: none"));
    return;
  }
  // Handled ahead of the general checks because it is the one operation that takes a raw body, and
  // because it needs no window to pass the answer on.
  if (name == "plugin:webview|give_primary") {
    // The page's answer to a paste of PRIMARY: the text of its selection as
    // a raw body, or {ask, text} with a text or null.
    std::optional<std::string> text;
    // Stays 0 when the header or the key is missing, or when the key holds something other than an
    // unsigned number.
    std::uint64_t ask = 0;
    if (raw) {
      auto number = headers.find(kPrimaryAskHeader);
      if (number != headers.end()) ask = g_ascii_strtoull(number->second.c_str(), nullptr, 10);
      text = body;
    } else {
      // A body that does not parse, or is not an object, is no error here: `answer` is still
      // called, with 0 and no text, and the page still gets null.
      Result<Json> given = parse_argument_json(body);
      if (given && given->is_object()) {
        const Json& answer = *given;
        if (answer.contains("ask") && answer["ask"].is_number_unsigned()) ask = answer["ask"].get<std::uint64_t>();
        if (answer.contains("text") && answer["text"].is_string()) text = answer["text"].get<std::string>();
      }
    }
    if (impl.primary) impl.primary->answer(ask, std::move(text));
    reply(Reply::json("null"));
    return;
  }
  // The command's short name is what follows the bar: "plugin:window|set_title" gives "set_title".
  // Without a bar, find returns npos, adding 1 wraps to 0, and the whole name is used.
  if (raw) {
    reply(Reply::error("invalid args for command `" + name.substr(name.find('|') + 1) + "`: a raw body"));
    return;
  }
  // An empty body counts as {}, so commands without arguments can be called with no body at all.
  Result<Json> parsed = body.empty() ? Result<Json>(Json::object()) : parse_argument_json(body);
  if (!parsed) {
    reply(Reply::error("invalid args for command `" + name.substr(name.find('|') + 1) + "`: " + parsed.message()));
    return;
  }
  // Valid JSON of another kind, such as [1], becomes an empty object. The branches then see
  // missing keys and need not check the type of `args` again.
  Json args = parsed && parsed->is_object() ? std::move(parsed.value()) : Json::object();
  // Captures by reference, so it may be used only before this function returns. A callback that
  // can outlive the call has to copy `reply`, as read_primary does.
  auto ok = [&](const Json& value) { reply(Reply::json(to_js_json(value))); };
  GtkWindow* window = impl.window ? GTK_WINDOW(impl.window) : nullptr;
  if (!window) {
    reply(Reply::error("The window is gone"));
    return;
  }
  // A widget that is not yet realized has no GdkWindow. The state is then 0, and is_minimized and
  // is_fullscreen answer false.
  GdkWindow* gdk = gtk_widget_get_window(impl.window);
  GdkWindowState state = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);

  if (name == "plugin:event|listen" || name == "plugin:event|unlisten") {
    if (!args.contains("event") || !args["event"].is_string()) {
      reply(Reply::error("invalid args `event` for command `" + name.substr(name.find('|') + 1) + "`: command " +
                         name.substr(name.find('|') + 1) + " missing required key event"));
      return;
    }
    auto event = args["event"].get<std::string>();
    if (!valid_event_name(event)) {
      reply(Reply::error("invalid args `event` for command `" + name.substr(name.find('|') + 1) +
                         "`: Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
      return;
    }
    // One branch serves both commands: the flag is true for listen and false for unlisten.
    impl.link->set_listening(event, name == "plugin:event|listen");
    ok(nullptr);
  } else if (name == "plugin:event|emit" || name == "plugin:event|emit_to") {
    // Unlike listen, a missing or invalid event name is no error: nothing is emitted and the page
    // still gets null.
    if (args.contains("event") && args["event"].is_string() && valid_event_name(args["event"].get<std::string>())) {
      // A missing payload is emitted as JSON null.
      impl.events->emit(args["event"].get<std::string>(), args.contains("payload") ? args["payload"] : Json());
    }
    ok(nullptr);
  } else if (name == "plugin:window|set_title") {
    // Either key is accepted, and "value" wins when both are given.
    if (!args.contains("value") && !args.contains("title")) {
      reply(Reply::error("invalid args `value` for command `set_title`: command set_title missing required key value"));
      return;
    }
    const Json& t = args.contains("value") ? args["value"] : args["title"];
    // The temporary string lives until the end of the full expression, so the pointer holds for
    // the whole call. A title that is not a string sets an empty one.
    gtk_window_set_title(window, t.is_string() ? t.get<std::string>().c_str() : "");
    ok(nullptr);
  } else if (name == "plugin:window|title") {
    const char* t = gtk_window_get_title(window);
    // GTK returns null for a window without a title, which must not reach the JSON string
    // constructor.
    ok(t ? t : "");
  } else if (name == "plugin:window|close") {
    // Asks for closing as the window manager's close button does, so a delete-event handler can
    // still step in. The destroy command below skips that event.
    gtk_window_close(window);
    ok(nullptr);
  } else if (name == "plugin:window|destroy") {
    // The answer goes out before the window and its child widgets are torn down.
    ok(nullptr);
    gtk_widget_destroy(impl.window);
  } else if (name == "plugin:webview|set_webview_zoom") {
    // When both keys are missing, operator[] on the non-const object inserts a null under "zoom",
    // which the number check then refuses.
    const Json& v = args.contains("value") ? args["value"] : args["zoom"];
    // The type check must come first, as get<double> throws on a string. 1.25 passes; 0, -1 and
    // "2" are refused.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() <= 0) {
      reply(Reply::error("invalid args `value` for command `set_webview_zoom`: expected a positive number"));
      return;
    }
    webkit_web_view_set_zoom_level(impl.view, v.get<double>());
    ok(nullptr);
  } else if (name == "plugin:webview|read_primary") {
    // What a middle click pastes: the last text selected, here or in another
    // program. When that is the page's own selection, larger than it draws,
    // the page pastes it from itself: {page: true}.
    if (impl.primary && impl.primary->held() && PagePrimary::owned_here()) {
      Json own = Json::object();
      own["page"] = true;
      ok(own);
      return;
    }
    // The callback owns a copy of `reply`, so it stays usable after this function has returned. No
    // text is answered as null, which the page can tell from an empty string.
    read_primary_text(
        [reply](std::optional<std::string> text) { reply(Reply::json(to_js_json(text ? Json(*text) : Json()))); });
  } else if (name == "plugin:webview|hold_primary") {
    // The page holds a selection larger than it draws (or no longer does).
    if (!args.contains("held") || !args["held"].is_boolean()) {
      reply(Reply::error("invalid args `held` for command `hold_primary`: expected a boolean"));
      return;
    }
    if (impl.primary) impl.primary->set_held(args["held"].get<bool>());
    ok(nullptr);
  } else if (name == "plugin:webview|page_takes_keys") {
    // The page has its editor: the keys typed before it are handed over, in order.
    if (impl.early_keys) impl.early_keys->release();
    ok(nullptr);
  } else if (name == "plugin:webview|set_page_shortcuts") {
    // The key chords the page binds: they reach the page before an input method.
    std::vector<KeyChord> chords;
    // Entries that are not strings or do not parse are skipped, so one bad chord does not cost the
    // others. If "keys" is missing or not an array, an empty list is passed on.
    if (args.contains("keys") && args["keys"].is_array()) {
      for (const Json& k : args["keys"]) {
        if (!k.is_string()) continue;
        if (auto chord = parse_key_chord(k.get<std::string>())) chords.push_back(*chord);
      }
    }
    if (impl.keys) set_page_chords(impl.keys.get(), std::move(chords));
    ok(nullptr);
  } else if (name == "plugin:window|is_maximized") {
    // The comparison turns GTK's integer gboolean into a bool, so the page gets true or false and
    // not 1 or 0. The queries below do the same.
    ok(gtk_window_is_maximized(window) != FALSE);
  } else if (name == "plugin:window|is_minimized") {
    ok((state & GDK_WINDOW_STATE_ICONIFIED) != 0);
  } else if (name == "plugin:window|is_fullscreen") {
    ok((state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
  } else if (name == "plugin:window|is_focused") {
    ok(gtk_window_is_active(window) != FALSE);
  } else if (name == "plugin:window|is_visible") {
    ok(gtk_widget_get_visible(impl.window) != FALSE);
  } else if (name == "plugin:window|is_decorated") {
    ok(gtk_window_get_decorated(window) != FALSE);
  } else if (name == "plugin:window|is_resizable") {
    ok(gtk_window_get_resizable(window) != FALSE);
  } else if (name == "plugin:window|is_maximizable" || name == "plugin:window|is_minimizable" ||
             name == "plugin:window|is_closable") {
    // Fixed answers, not read from the window.
    ok(true);
  } else if (name == "plugin:window|scale_factor") {
    ok(gtk_widget_get_scale_factor(impl.window));
  } else if (name == "plugin:window|inner_size" || name == "plugin:window|outer_size") {
    // GTK measures in logical pixels and the page is answered in device pixels: 1280 by 840 at
    // scale 2 gives 2560 by 1680. Positions below are scaled the same way.
    int scale = gtk_widget_get_scale_factor(impl.window), w = 0, h = 0;
    gtk_window_get_size(window, &w, &h);
    ok(size_json(w * scale, h * scale));
  } else if (name == "plugin:window|inner_position" || name == "plugin:window|outer_position") {
    int scale = gtk_widget_get_scale_factor(impl.window), x = 0, y = 0;
    gtk_window_get_position(window, &x, &y);
    ok(position_json(x * scale, y * scale));
  } else if (name == "plugin:window|theme") {
    // Has to be a gboolean: g_object_get writes an int-sized value through the pointer, more than
    // a bool can hold.
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    ok(dark ? "dark" : "light");
  } else if (name == "plugin:app|name") {
    ok(impl.config.product_name);
  } else if (name == "plugin:app|identifier") {
    ok(impl.config.identifier);
  } else {
    // Reached by names that the allow-list permits but no branch carries out, hence a different
    // message from the refusal at the top.
    reply(Reply::error(name + " is not available in this shell"));
  }
}

}  // namespace tv::platform
