// The window-state store: size, position, maximized, visible, decorations and
// fullscreen of the window "main", and the page's background colour, kept in
// ".window-state.json".
#pragma once

#include <optional>
#include <string>

namespace tv::platform {

struct WindowGeometry {
  int width = 1280, height = 840;
  std::optional<int> x, y;
  bool maximized = false, visible = true, decorated = true, fullscreen = false;
  // The page's background colour as CSS gives it ("rgb(4, 9, 28)"), for the
  // window to show before the page has loaded.
  std::optional<std::string> background;
};

std::optional<WindowGeometry> load_window_state(const std::string& file);
// Written through a temporary sibling and a rename, so a crash never leaves half a file.
bool save_window_state(const std::string& file, const WindowGeometry& g);

}  // namespace tv::platform
