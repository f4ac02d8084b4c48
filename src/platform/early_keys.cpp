#include "early_keys.hpp"

namespace tv::platform {

namespace {
// A start that never finishes must not keep the keyboard forever: past this
// many keys the held ones go to the view as they are.
constexpr std::size_t kMostHeld = 4096;
}  // namespace

EarlyKeys::EarlyKeys(GtkWidget* view) : view_(view) {
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  // Connected before the view's own handlers run, so a held key never reaches it twice.
  press_ = g_signal_connect(view_, "key-press-event", G_CALLBACK(on_key), this);
  release_ = g_signal_connect(view_, "key-release-event", G_CALLBACK(on_key), this);
}

EarlyKeys::~EarlyKeys() {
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
  if (!holding_) return;
  holding_ = false;
  auto held = std::move(held_);
  held_.clear();
  if (!view_) return;
  for (auto& event : held) gtk_widget_event(view_, event.get());
}

void EarlyKeys::hold() { holding_ = true; }

}  // namespace tv::platform
