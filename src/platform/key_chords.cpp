/*
 * Turns the page's chord texts into modifier flags plus one lower-case GDK key value, and tests a
 * pressed key against a list of them. Both sides of that comparison must be lower-cased the same
 * way, or a chord never matches.
 */
#include "key_chords.hpp"

#include <gdk/gdk.h>

#include <algorithm>
#include <map>
#include <string>

namespace tv::platform {

namespace {

// Key names of the page that GDK spells otherwise.
const std::map<std::string, std::string, std::less<>>& gdk_names() {
  static const std::map<std::string, std::string, std::less<>> names = {
      {"Space", "space"},      {"Esc", "Escape"},         {"Enter", "Return"}, {"Backspace", "BackSpace"},
      {"PageUp", "Page_Up"},   {"PageDown", "Page_Down"}, {"Num+", "KP_Add"},  {"Num-", "KP_Subtract"},
      {"Num*", "KP_Multiply"}, {"Num/", "KP_Divide"},
  };
  return names;
}

// Zero means no key. A single character goes through Unicode, so "U" and "u" give the same value;
// a longer name must be spelled as GDK spells it or be in the table above.
unsigned keyval_of(std::string_view name) {
  if (name.empty()) return 0;
  const gchar* end = nullptr;
  if (g_utf8_validate(name.data(), static_cast<gssize>(name.size()), &end) &&
      g_utf8_strlen(name.data(), static_cast<gssize>(name.size())) == 1) {
    gunichar c = g_utf8_get_char(name.data());
    return gdk_keyval_to_lower(gdk_unicode_to_keyval(g_unichar_tolower(c)));
  }
  auto renamed = gdk_names().find(name);
  std::string gdk_name = renamed != gdk_names().end() ? renamed->second : std::string(name);
  unsigned keyval = gdk_keyval_from_name(gdk_name.c_str());
  return keyval == GDK_KEY_VoidSymbol ? 0 : gdk_keyval_to_lower(keyval);
}

}  // namespace

std::optional<KeyChord> parse_key_chord(std::string_view text) {
  KeyChord chord;
  // The key is the last part; a "+" key leaves an empty part before it ("Ctrl++").
  std::string_view key = text;
  for (;;) {
    size_t plus = key.find('+');
    // A "+" at the very end belongs to the key: "Ctrl++" drops "Ctrl+" and stops at "+", while
    // "Ctrl+Num+" stops at "Num+".
    if (plus == std::string_view::npos || plus + 1 == key.size()) break;
    std::string_view word = key.substr(0, plus);
    if (word == "Ctrl") chord.ctrl = true;
    else if (word == "Alt") chord.alt = true;
    else if (word == "Shift") chord.shift = true;
    else break;  // "Num+" and the like: the rest is the key
    key = key.substr(plus + 1);
  }
  chord.keyval = keyval_of(key);
  if (!chord.keyval) return std::nullopt;
  return chord;
}

// Modifiers must agree exactly, so Ctrl+U does not match Ctrl+Shift+U; for the key, one shared
// value is enough.
bool chord_listed(const std::vector<KeyChord>& chords, const PressedKey& key) {
  return std::any_of(chords.begin(), chords.end(), [&](const KeyChord& c) {
    return c.ctrl == key.ctrl && c.alt == key.alt && c.shift == key.shift &&
           std::find(key.keyvals.begin(), key.keyvals.end(), c.keyval) != key.keyvals.end();
  });
}

}  // namespace tv::platform
