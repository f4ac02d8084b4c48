// Keys pressed before the page can take them: the window maps, and a person
// starts typing, while the page is still building its editor. Those keys are
// kept, in order, and handed to the web view once the page says it takes
// keys, so they reach the editor (or the field that has the focus) as typed,
// through the input method like any other key.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

namespace tv::platform {

class EarlyKeys {
 public:
  // Holds the keys `view` gets from now until `release`.
  explicit EarlyKeys(GtkWidget* view);
  ~EarlyKeys();
  EarlyKeys(const EarlyKeys&) = delete;
  EarlyKeys& operator=(const EarlyKeys&) = delete;

  // Hands every held key to the view, in order, and lets the next ones through.
  void release();
  // Holds keys again (a new page is loading and has no editor yet).
  void hold();

 private:
  struct EventFree {
    void operator()(GdkEvent* e) const { gdk_event_free(e); }
  };
  static gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer self);
  void start_timer();
  void stop_timer();

  GtkWidget* view_;
  bool holding_ = true;
  std::vector<std::unique_ptr<GdkEvent, EventFree>> held_;
  gulong press_ = 0;
  gulong release_ = 0;
  guint timer_ = 0;  // lets the keys go when the page never says it takes them
};

}  // namespace tv::platform
