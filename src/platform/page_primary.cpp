#include "page_primary.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace tv::platform {

namespace {

// The page answers within this, or the pastes waiting for it get nothing:
// a paste of part of the selection would look whole.
constexpr guint kAskSeconds = 20;
// A reader of increments that takes none for this long has gone.
constexpr gint64 kStalledMicroseconds = 30 * G_USEC_PER_SEC;

bool same_request(const XSelectionRequestEvent& a, const XSelectionRequestEvent& b) {
  return a.serial == b.serial && a.requestor == b.requestor && a.selection == b.selection && a.target == b.target &&
         a.property == b.property && a.time == b.time;
}

}  // namespace

std::string latin1_of(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) {
    gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      out.push_back('?');
      ++p;
      continue;
    }
    out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    p = g_utf8_next_char(p);
  }
  return out;
}

struct PagePrimary::State {
  // A text on its way to a reader in increments, one property at a time.
  struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    std::shared_ptr<const std::string> bytes;
    std::size_t sent = 0;
    long mask_before = 0;  // the events this process took from the reader's window before
    gint64 last = 0;       // when the reader last took an increment
  };

  PagePrimary& owner;
  Ask ask;
  GdkDisplay* gdk;
  Display* x;
  Atom targets, timestamp, utf8, plain_utf8, text, incr;
  std::size_t chunk;                            // the most one property change carries
  std::vector<XSelectionRequestEvent> waiting;  // pastes waiting for the page's text
  std::vector<XSelectionRequestEvent> passing;  // pastes handed back, for WebKit to answer
  std::vector<Transfer> transfers;
  std::uint64_t asked = 0;  // the ask in flight, 0 for none
  std::uint64_t asks = 0;
  guint ask_timer = 0;
  guint stall_timer = 0;

  State(PagePrimary& o, Ask a, GdkDisplay* display)
      : owner(o), ask(std::move(a)), gdk(display), x(gdk_x11_display_get_xdisplay(display)) {
    auto atom = [&](const char* name) { return gdk_x11_get_xatom_by_name_for_display(gdk, name); };
    targets = atom("TARGETS");
    timestamp = atom("TIMESTAMP");
    utf8 = atom("UTF8_STRING");
    plain_utf8 = atom("text/plain;charset=utf-8");
    text = atom("TEXT");
    incr = atom("INCR");
    long most = XExtendedMaxRequestSize(x);
    if (most == 0) most = XMaxRequestSize(x);
    // In bytes, less room for the request's own fields.
    chunk = std::clamp<std::size_t>(static_cast<std::size_t>(most) * 4, 8192, 262144 + 1024) - 1024;
    gdk_window_add_filter(nullptr, &State::filter, this);
  }

  ~State() {
    gdk_window_remove_filter(nullptr, &State::filter, this);
    if (ask_timer) g_source_remove(ask_timer);
    if (stall_timer) g_source_remove(stall_timer);
    trapped([&] {
      for (const auto& r : waiting) notify(r, None);
    });
    while (!transfers.empty()) finish(transfers.size() - 1);
  }

  static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto& self = *static_cast<State*>(data);
    auto* event = static_cast<XEvent*>(native);
    if (event->type == SelectionRequest) return self.on_request(event->xselectionrequest);
    // The property notes go on to GTK: its own readers of increments wait for them too.
    if (event->type == PropertyNotify && event->xproperty.state == PropertyDelete) self.on_taken(event->xproperty);
    return GDK_FILTER_CONTINUE;
  }

  bool is_text(Atom target) const {
    return target == utf8 || target == plain_utf8 || target == text || target == XA_STRING;
  }

  GdkFilterReturn on_request(const XSelectionRequestEvent& r) {
    if (r.selection != XA_PRIMARY) return GDK_FILTER_CONTINUE;
    auto handed = std::find_if(passing.begin(), passing.end(), [&](const auto& p) { return same_request(p, r); });
    if (handed != passing.end()) {
      passing.erase(handed);
      return GDK_FILTER_CONTINUE;
    }
    // GTK knows when WebKit took PRIMARY.
    if (!owner.held_ || r.target == timestamp) return GDK_FILTER_CONTINUE;
    if (r.target == targets) {
      // Atoms are longs to Xlib, whatever the 32 of the format says.
      const Atom offered[] = {targets, timestamp, utf8, plain_utf8, text, XA_STRING};
      trapped([&] {
        XChangeProperty(x, r.requestor, property_of(r), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), G_N_ELEMENTS(offered));
        notify(r, property_of(r));
      });
      return GDK_FILTER_REMOVE;
    }
    // The page's markup covers only what it draws: no other form is offered.
    if (!is_text(r.target)) {
      trapped([&] { notify(r, None); });
      return GDK_FILTER_REMOVE;
    }
    waiting.push_back(r);
    if (!asked) start_ask();
    return GDK_FILTER_REMOVE;
  }

  void start_ask() {
    asked = ++asks;
    ask_timer = g_timeout_add_seconds(kAskSeconds, &State::ask_expired, this);
    ask(asked);
  }

  static gboolean ask_expired(gpointer data) {
    auto& self = *static_cast<State*>(data);
    self.ask_timer = 0;
    self.asked = 0;
    auto refused = std::move(self.waiting);
    self.waiting.clear();
    self.trapped([&] {
      for (const auto& r : refused) self.notify(r, None);
    });
    return G_SOURCE_REMOVE;
  }

  void answer(std::uint64_t number, std::optional<std::string> given) {
    if (!asked || number != asked) return;
    asked = 0;
    if (ask_timer) g_source_remove(ask_timer);
    ask_timer = 0;
    auto pastes = std::move(waiting);
    waiting.clear();
    if (!given) {
      hand_back(pastes);
      return;
    }
    // UTF-8 as the page made it (a lone surrogate is U+FFFD already); a NUL
    // in the text goes as it is.
    auto bytes = std::make_shared<const std::string>(std::move(*given));
    std::shared_ptr<const std::string> latin1;  // made only when a paste asks for STRING
    trapped([&] {
      for (const auto& r : pastes) {
        if (r.target == XA_STRING) {
          if (!latin1) latin1 = std::make_shared<const std::string>(latin1_of(*bytes));
          send(r, XA_STRING, latin1);
        } else {
          // TEXT lets the owner choose; UTF-8 is what it chooses.
          send(r, r.target == plain_utf8 ? plain_utf8 : utf8, bytes);
        }
      }
    });
  }

  // WebKit answers these: they go back on the queue, the first first, and
  // the filter lets each through once.
  void hand_back(const std::vector<XSelectionRequestEvent>& pastes) {
    for (auto r = pastes.rbegin(); r != pastes.rend(); ++r) {
      passing.push_back(*r);
      XEvent event{};
      event.xselectionrequest = *r;
      XPutBackEvent(x, &event);
    }
  }

  static Atom property_of(const XSelectionRequestEvent& r) { return r.property != None ? r.property : r.target; }

  void notify(const XSelectionRequestEvent& r, Atom property) {
    XEvent event{};
    XSelectionEvent& n = event.xselection;
    n.type = SelectionNotify;
    n.display = x;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.property = property;
    n.time = r.time;
    XSendEvent(x, r.requestor, False, NoEventMask, &event);
  }

  // X calls on another program's window, which may be gone by now.
  template <typename Body>
  void trapped(Body body) {
    gdk_x11_display_error_trap_push(gdk);
    body();
    XFlush(x);
    gdk_x11_display_error_trap_pop_ignored(gdk);
  }

  void send(const XSelectionRequestEvent& r, Atom type, std::shared_ptr<const std::string> bytes) {
    Atom property = property_of(r);
    if (bytes->size() <= chunk) {
      XChangeProperty(x, r.requestor, property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(bytes->data()), static_cast<int>(bytes->size()));
      notify(r, property);
      return;
    }
    // In increments: the reader deletes each property when it has taken it.
    Transfer t{r.requestor, property, type, std::move(bytes)};
    auto other =
        std::find_if(transfers.begin(), transfers.end(), [&](const auto& o) { return o.requestor == t.requestor; });
    if (other != transfers.end()) {
      t.mask_before = other->mask_before;
    } else {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(x, t.requestor, &attributes)) t.mask_before = attributes.your_event_mask;
      XSelectInput(x, t.requestor, t.mask_before | PropertyChangeMask);
    }
    long size = static_cast<long>(t.bytes->size());
    XChangeProperty(x, t.requestor, property, incr, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&size),
                    1);
    t.last = g_get_monotonic_time();
    transfers.push_back(std::move(t));
    notify(r, property);
    if (!stall_timer) stall_timer = g_timeout_add_seconds(5, &State::drop_stalled, this);
  }

  void on_taken(const XPropertyEvent& e) {
    auto t = std::find_if(transfers.begin(), transfers.end(),
                          [&](const auto& o) { return o.requestor == e.window && o.property == e.atom; });
    if (t == transfers.end()) return;
    std::size_t next = std::min(chunk, t->bytes->size() - t->sent);
    trapped([&] {
      XChangeProperty(x, t->requestor, t->property, t->type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(t->bytes->data() + t->sent), static_cast<int>(next));
    });
    t->sent += next;
    t->last = g_get_monotonic_time();
    // The empty increment after the last one ends the transfer.
    if (next == 0) finish(static_cast<std::size_t>(t - transfers.begin()));
  }

  void finish(std::size_t index) {
    Transfer t = std::move(transfers[index]);
    transfers.erase(transfers.begin() + static_cast<std::ptrdiff_t>(index));
    bool more =
        std::any_of(transfers.begin(), transfers.end(), [&](const auto& o) { return o.requestor == t.requestor; });
    if (!more) trapped([&] { XSelectInput(x, t.requestor, t.mask_before); });
  }

  static gboolean drop_stalled(gpointer data) {
    auto& self = *static_cast<State*>(data);
    gint64 now = g_get_monotonic_time();
    for (std::size_t i = self.transfers.size(); i-- > 0;) {
      if (now - self.transfers[i].last > kStalledMicroseconds) self.finish(i);
    }
    if (!self.transfers.empty()) return G_SOURCE_CONTINUE;
    self.stall_timer = 0;
    return G_SOURCE_REMOVE;
  }
};

PagePrimary::PagePrimary(Ask ask) {
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) state_ = std::make_unique<State>(*this, std::move(ask), display);
}

PagePrimary::~PagePrimary() = default;

void PagePrimary::set_held(bool held) { held_ = held; }

void PagePrimary::answer(std::uint64_t ask, std::optional<std::string> text) {
  if (state_) state_->answer(ask, std::move(text));
}

bool PagePrimary::owned_here() { return gdk_selection_owner_get(GDK_SELECTION_PRIMARY) != nullptr; }

}  // namespace tv::platform
