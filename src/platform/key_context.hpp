// The web view's input method: GTK's own (dead keys, compose, the input
// method the desktop chose), except that a key chord the page binds reaches
// the page before the input method can claim it (GTK's simple input method
// takes Ctrl+Shift+U as Unicode entry, for one). While the input method is
// composing, it gets every key.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <vector>

#include "key_chords.hpp"

namespace tv::platform {

// A new context (full reference) for `view`; hand it to
// webkit_web_view_set_input_method_context.
WebKitInputMethodContext* new_key_context(GtkWidget* view);

// The chords that pass the input method from now on.
void set_page_chords(WebKitInputMethodContext* context, std::vector<KeyChord> chords);

}  // namespace tv::platform
