// Key chords the page binds, written as the page writes them ("Ctrl+Shift+U",
// "F4", "Ctrl+PageDown", "Ctrl+Num+"), and whether a pressed key is one.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tv::platform {

struct KeyChord {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  unsigned keyval = 0;  // GDK key value, lower case
};

// The chord of one combo text; nothing for a text that names no key.
std::optional<KeyChord> parse_key_chord(std::string_view text);

// A key as pressed: its modifiers and the key values it can stand for (as
// typed, and on the key's base level in the current and the first layout).
struct PressedKey {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  std::vector<unsigned> keyvals;
};

bool chord_listed(const std::vector<KeyChord>& chords, const PressedKey& key);

}  // namespace tv::platform
