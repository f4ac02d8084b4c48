#include "early_keys.hpp"

namespace tv::platform {

namespace {
// A start that never finishes must not keep the keyboard forever: past this
// many keys the held ones go to the view as they are.
constexpr std::size_t kMostHeld = 4096;
// A page that never starts (a script that fails to load) never says it
// takes keys; past this the keys go to the view as they come.
constexpr guint kMostHeldSeconds = 60;
}  // namespace

EarlyKeys::EarlyKeys(GtkWidget* view) : view_(view) {
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  // Connected before the view's own handlers run, so a held key never reaches it twice.
  press_ = g_signal_connect(view_, "key-press-event", G_CALLBACK(on_key), this);
  release_ = g_signal_connect(view_, "key-release-event", G_CALLBACK(on_key), this);
  start_timer();
}

void EarlyKeys::start_timer() {
  stop_timer();
  timer_ = g_timeout_add_seconds(
      kMostHeldSeconds,
      [](gpointer data) -> gboolean {
        auto& self = *static_cast<EarlyKeys*>(data);
        self.timer_ = 0;
        self.release();
        return G_SOURCE_REMOVE;
      },
      this);
}

void EarlyKeys::stop_timer() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
}

EarlyKeys::~EarlyKeys() {
  stop_timer();
  if (!view_) return;
  g_signal_handler_disconnect(view_, press_);
  g_signal_handler_disconnect(view_, release_);
  g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

gboolean EarlyKeys::on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto& self = *static_cast<EarlyKeys*>(data);
  if (!self.holding_) return FALSE;
  self.held_.emplace_back(gdk_event_copy(reinterpret_cast<GdkEvent*>(event)));
  if (self.held_.size() >= kMostHeld) self.release();
  return TRUE;
}

void EarlyKeys::release() {
  stop_timer();
  if (!holding_) return;
  holding_ = false;
  auto held = std::move(held_);
  held_.clear();
  if (!view_) return;
  for (auto& event : held) gtk_widget_event(view_, event.get());
}

void EarlyKeys::hold() {
  holding_ = true;
  start_timer();
}

}  // namespace tv::platform
