/*
 * Turns a window's geometry into a small JSON file and back. Loading is lenient: a file without a
 * usable "main" object gives nothing, while a single bad field just keeps its default. Saving
 * builds the whole text first, creates the folders, writes and syncs a ".part" sibling, then
 * renames it over the target. The key names in both functions must stay in step.
 */
#include "window_state.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/json.hpp"

namespace tv::platform {

std::optional<WindowGeometry> load_window_state(const std::string& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, broken JSON yields a discarded value, which fails the is_object
  // test below.
  Json j = Json::parse(text.str(), nullptr, false);
  if (!j.is_object() || !j.contains("main") || !j["main"].is_object()) return std::nullopt;
  const Json& m = j["main"];
  WindowGeometry g;
  // Reads as long long so that the range is checked before narrowing. A width of 0 or 100001 is
  // dropped and 1280 stays.
  auto num = [&](const char* k, int lo, int hi) -> std::optional<int> {
    if (!m.contains(k) || !m[k].is_number_integer()) return std::nullopt;
    auto v = m[k].get<long long>();
    if (v < lo || v > hi) return std::nullopt;
    return static_cast<int>(v);
  };
  auto flag = [&](const char* k, bool fallback) {
    return m.contains(k) && m[k].is_boolean() ? m[k].get<bool>() : fallback;
  };
  if (auto w = num("width", 1, 100000)) g.width = *w;
  if (auto h = num("height", 1, 100000)) g.height = *h;
  g.x = num("x", -100000, 100000);
  g.y = num("y", -100000, 100000);
  g.maximized = flag("maximized", false);
  g.visible = flag("visible", true);
  g.decorated = flag("decorations", true);
  g.fullscreen = flag("fullscreen", false);
  if (m.contains("background") && m["background"].is_string() && m["background"].get<std::string>().size() < 64) {
    g.background = m["background"].get<std::string>();
  }
  return g;
}

bool save_window_state(const std::string& file, const WindowGeometry& g) {
  Json m = Json::object();
  m["width"] = g.width;
  m["height"] = g.height;
  if (g.x) m["x"] = *g.x;
  if (g.y) m["y"] = *g.y;
  m["maximized"] = g.maximized;
  m["visible"] = g.visible;
  m["decorations"] = g.decorated;
  m["fullscreen"] = g.fullscreen;
  if (g.background) m["background"] = *g.background;
  Json j = Json::object();
  j["main"] = m;
  std::string text = j.dump(2) + "\n";

  auto slash = file.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    std::string dir = file.substr(0, slash);
    // For "/a/b/c.json" this makes "/a", then "/a/b". Results are ignored, since existing folders
    // fail too; a folder that is really missing makes the open below fail.
    for (std::size_t i = 1; i <= dir.size(); ++i) {
      if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0700);
    }
  }
  std::string part = file + ".part";
  int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Synced before the rename, so the new name does not point at data still unwritten.
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  if (!ok || rename(part.c_str(), file.c_str()) != 0) {
    unlink(part.c_str());
    return false;
  }
  return true;
}

}  // namespace tv::platform
