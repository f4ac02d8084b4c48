// PRIMARY with the whole of a page's selection. WebKit owns PRIMARY for the
// page and fills it from the part of a selection the page draws, and it
// collapses the page's selection whenever it loses PRIMARY, even to this
// process; so it stays the owner. A page that holds more selected than it
// draws (an editor that draws only the lines in view) says so, and while it
// does, a paste of PRIMARY by another program is answered here, on X, with
// the text the page gives when the paste asks for it: nothing is made before.
// The answers are GTK's: TARGETS, UTF8_STRING, text/plain;charset=utf-8,
// TEXT and STRING (Latin-1), in increments (INCR) when the text is larger
// than one request may carry. When the page answers that it holds nothing
// more than it draws, the paste goes on to WebKit. Away from X11 this does
// nothing and WebKit's own answer stands.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tv::platform {

// The header naming the ask a raw answer of the page belongs to.
inline constexpr const char* kPrimaryAskHeader = "torvane-primary-ask";

class PagePrimary {
 public:
  // Asks the page for the text of its selection; the page answers through
  // `answer` with the same number. Main thread only, as everything here.
  using Ask = std::function<void(std::uint64_t ask)>;
  explicit PagePrimary(Ask ask);
  ~PagePrimary();
  PagePrimary(const PagePrimary&) = delete;
  PagePrimary& operator=(const PagePrimary&) = delete;

  // The page holds a selection larger than it draws, or no longer does.
  void set_held(bool held);
  bool held() const { return held_; }
  // The page's answer to ask `ask`: its whole text, or nullopt when it holds
  // nothing more than it draws. An answer to an ask that ended is dropped.
  void answer(std::uint64_t ask, std::optional<std::string> text);

  // This process owns PRIMARY now: a paste here reads it without X.
  static bool owned_here();

 private:
  struct State;
  std::unique_ptr<State> state_;  // null away from X11
  bool held_ = false;
};

// `utf8` as ISO-8859-1, the encoding of STRING: a character outside it
// becomes "?", and so does each malformed byte.
std::string latin1_of(const std::string& utf8);

}  // namespace tv::platform
