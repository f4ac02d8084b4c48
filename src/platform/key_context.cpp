/*
 * Implements a WebKit input method context that wraps a GTK one and lets the page's own chords
 * past it. Key events come in from WebKit through filter_key_event and either go back unhandled or
 * on to the GTK context, whose signals are emitted again under WebKit's names. Focus, caret area,
 * surrounding text, purpose and hints travel the other way, from WebKit to GTK. The GTK context
 * also needs the view's window, which follows the view's realize and unrealize signals.
 */
#include "key_context.hpp"

#include <string>
#include <utility>

namespace tv::platform {

namespace {

// Kept behind a pointer because GObject allocates instances as zeroed memory and runs no C++
// constructors or destructors for their fields.
struct KeyContextState {
  std::vector<KeyChord> chords;
  std::string surrounding;  // the text around the caret WebKit last reported
  int surrounding_cursor = 0;
  bool composing = false;
};

// The parent instance must stay the first field: GObject casts between the two types by address.
struct TvKeyContext {
  WebKitInputMethodContext parent;
  GtkIMContext* im;
  KeyContextState* state;
};

struct TvKeyContextClass {
  WebKitInputMethodContextClass parent_class;
};

GType tv_key_context_get_type();
#define TV_KEY_CONTEXT(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), tv_key_context_get_type(), TvKeyContext))

// Defines the type function and tv_key_context_parent_class, and expects tv_key_context_init and
// tv_key_context_class_init under exactly these names.
G_DEFINE_TYPE(TvKeyContext, tv_key_context, WEBKIT_TYPE_INPUT_METHOD_CONTEXT)

PressedKey pressed_key(const GdkEventKey* event) {
  PressedKey key;
  key.ctrl = (event->state & GDK_CONTROL_MASK) != 0;
  key.alt = (event->state & GDK_MOD1_MASK) != 0;
  key.shift = (event->state & GDK_SHIFT_MASK) != 0;
  key.keyvals.push_back(gdk_keyval_to_lower(event->keyval));
  GdkDisplay* display = event->window ? gdk_window_get_display(event->window) : gdk_display_get_default();
  GdkKeymap* keymap = display ? gdk_keymap_get_for_display(display) : nullptr;
  // Without a keymap the key is known just by the value it typed.
  if (!keymap) return key;
  // The page names letters by their key, so Ctrl+Shift+U is the U key
  // whatever the layout puts there; the base level of the current and of
  // the first layout give that name.
  for (int group : {static_cast<int>(event->group), 0}) {
    guint base = 0;
    // Translating with no modifiers gives the unshifted value: on a US layout Shift+1 arrives as
    // "exclam" and this adds "1", so the chord "Shift+1" matches. A key with no value in that
    // group adds nothing, and a value added twice does no harm.
    if (gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, GdkModifierType(0), group, &base, nullptr,
                                            nullptr, nullptr)) {
      key.keyvals.push_back(gdk_keyval_to_lower(base));
    }
  }
  return key;
}

TvKeyContext* self_of(gpointer data) { return TV_KEY_CONTEXT(data); }

void on_preedit_start(GtkIMContext*, gpointer data) {
  // While this is set, filter_key_event gives listed chords to the input method too.
  self_of(data)->state->composing = true;
  g_signal_emit_by_name(data, "preedit-started");
}

void on_preedit_changed(GtkIMContext*, gpointer data) { g_signal_emit_by_name(data, "preedit-changed"); }

void on_preedit_end(GtkIMContext*, gpointer data) {
  self_of(data)->state->composing = false;
  g_signal_emit_by_name(data, "preedit-finished");
}

void on_commit(GtkIMContext*, const gchar* text, gpointer data) { g_signal_emit_by_name(data, "committed", text); }

// The input method asks for the text at a time of its own choosing, so the answer comes from the
// copy that notify_surrounding stored. Length and cursor are byte counts, as GTK expects.
gboolean on_retrieve_surrounding(GtkIMContext* im, gpointer data) {
  const KeyContextState& s = *self_of(data)->state;
  gtk_im_context_set_surrounding(im, s.surrounding.c_str(), static_cast<gint>(s.surrounding.size()),
                                 s.surrounding_cursor);
  return TRUE;
}

gboolean on_delete_surrounding(GtkIMContext*, gint offset, gint n_chars, gpointer data) {
  // Offset and count are in characters, relative to the caret; a negative offset starts before it.
  g_signal_emit_by_name(data, "delete-surrounding", offset, static_cast<guint>(n_chars));
  return TRUE;
}

GtkInputPurpose gtk_purpose(WebKitInputPurpose purpose) {
  switch (purpose) {
    case WEBKIT_INPUT_PURPOSE_DIGITS: return GTK_INPUT_PURPOSE_DIGITS;
    case WEBKIT_INPUT_PURPOSE_NUMBER: return GTK_INPUT_PURPOSE_NUMBER;
    case WEBKIT_INPUT_PURPOSE_PHONE: return GTK_INPUT_PURPOSE_PHONE;
    case WEBKIT_INPUT_PURPOSE_URL: return GTK_INPUT_PURPOSE_URL;
    case WEBKIT_INPUT_PURPOSE_EMAIL: return GTK_INPUT_PURPOSE_EMAIL;
    case WEBKIT_INPUT_PURPOSE_PASSWORD: return GTK_INPUT_PURPOSE_PASSWORD;
    // A purpose with no case here becomes free-form text.
    default: return GTK_INPUT_PURPOSE_FREE_FORM;
  }
}

GtkInputHints gtk_hints(WebKitInputHints hints) {
  // Hints are bit flags, so they are carried over one by one and can combine; a bit not tested
  // here is dropped.
  int out = GTK_INPUT_HINT_NONE;
  if (hints & WEBKIT_INPUT_HINT_SPELLCHECK) out |= GTK_INPUT_HINT_SPELLCHECK;
  if (hints & WEBKIT_INPUT_HINT_LOWERCASE) out |= GTK_INPUT_HINT_LOWERCASE;
  if (hints & WEBKIT_INPUT_HINT_UPPERCASE_CHARS) out |= GTK_INPUT_HINT_UPPERCASE_CHARS;
  if (hints & WEBKIT_INPUT_HINT_UPPERCASE_WORDS) out |= GTK_INPUT_HINT_UPPERCASE_WORDS;
  if (hints & WEBKIT_INPUT_HINT_UPPERCASE_SENTENCES) out |= GTK_INPUT_HINT_UPPERCASE_SENTENCES;
  if (hints & WEBKIT_INPUT_HINT_INHIBIT_OSK) out |= GTK_INPUT_HINT_INHIBIT_OSK;
  return static_cast<GtkInputHints>(out);
}

// Serves both notify signals and sets both properties each time, so either change leaves the GTK
// context with the current pair.
void on_purpose_or_hints(GObject* object, GParamSpec*, gpointer) {
  auto* context = WEBKIT_INPUT_METHOD_CONTEXT(object);
  g_object_set(self_of(object)->im, "input-purpose",
               gtk_purpose(webkit_input_method_context_get_input_purpose(context)), "input-hints",
               gtk_hints(webkit_input_method_context_get_input_hints(context)), nullptr);
}

void set_enable_preedit(WebKitInputMethodContext* context, gboolean enabled) {
  gtk_im_context_set_use_preedit(self_of(context)->im, enabled);
}

// Each out parameter may be null. The text and the underline list pass to the caller, which frees
// them.
void get_preedit(WebKitInputMethodContext* context, gchar** text, GList** underlines, guint* cursor_offset) {
  gchar* preedit = nullptr;
  gint cursor = 0;
  gtk_im_context_get_preedit_string(self_of(context)->im, &preedit, nullptr, &cursor);
  if (underlines) {
    *underlines = nullptr;
    // One underline spans the whole composed text, measured in characters rather than bytes: "été"
    // gives 0 to 3 although it takes 5 bytes. Empty text gets no underline.
    glong length = preedit ? g_utf8_strlen(preedit, -1) : 0;
    if (length > 0)
      *underlines = g_list_append(nullptr, webkit_input_method_underline_new(0, static_cast<guint>(length)));
  }
  if (cursor_offset) *cursor_offset = static_cast<guint>(cursor < 0 ? 0 : cursor);
  if (text) *text = preedit;
  else g_free(preedit);
}

gboolean filter_key_event(WebKitInputMethodContext* context, GdkEventKey* event) {
  TvKeyContext* self = self_of(context);
  // FALSE tells WebKit the key was not consumed, so it reaches the page. Without this, GTK's input
  // method could take a chord such as Ctrl+Shift+U for its Unicode entry. During a composition the
  // input method gets every key, since it may need that one to finish or cancel.
  if (!self->state->composing && chord_listed(self->state->chords, pressed_key(event))) return FALSE;
  return gtk_im_context_filter_keypress(self->im, event);
}

void notify_focus_in(WebKitInputMethodContext* context) { gtk_im_context_focus_in(self_of(context)->im); }

void notify_focus_out(WebKitInputMethodContext* context) { gtk_im_context_focus_out(self_of(context)->im); }

void notify_cursor_area(WebKitInputMethodContext* context, int x, int y, int width, int height) {
  GdkRectangle area{x, y, width, height};
  gtk_im_context_set_cursor_location(self_of(context)->im, &area);
}

void notify_surrounding(WebKitInputMethodContext* context, const gchar* text, guint length, guint cursor_index, guint) {
  KeyContextState& s = *self_of(context)->state;
  // The text is copied because on_retrieve_surrounding can need it after this call has returned. A
  // null text is stored as empty.
  s.surrounding.assign(text ? text : "", text ? length : 0);
  s.surrounding_cursor = static_cast<int>(cursor_index);
  gtk_im_context_set_surrounding(self_of(context)->im, s.surrounding.c_str(), static_cast<gint>(s.surrounding.size()),
                                 s.surrounding_cursor);
}

void reset(WebKitInputMethodContext* context) { gtk_im_context_reset(self_of(context)->im); }

// The handlers on the GTK context receive self without holding a reference, so dispose must
// disconnect them before the instance goes away.
void tv_key_context_init(TvKeyContext* self) {
  self->state = new KeyContextState();
  self->im = gtk_im_multicontext_new();
  g_signal_connect(self->im, "preedit-start", G_CALLBACK(on_preedit_start), self);
  g_signal_connect(self->im, "preedit-changed", G_CALLBACK(on_preedit_changed), self);
  g_signal_connect(self->im, "preedit-end", G_CALLBACK(on_preedit_end), self);
  g_signal_connect(self->im, "commit", G_CALLBACK(on_commit), self);
  g_signal_connect(self->im, "retrieve-surrounding", G_CALLBACK(on_retrieve_surrounding), self);
  g_signal_connect(self->im, "delete-surrounding", G_CALLBACK(on_delete_surrounding), self);
  g_signal_connect(self, "notify::input-purpose", G_CALLBACK(on_purpose_or_hints), nullptr);
  g_signal_connect(self, "notify::input-hints", G_CALLBACK(on_purpose_or_hints), nullptr);
}

void tv_key_context_dispose(GObject* object) {
  TvKeyContext* self = self_of(object);
  // Dispose can run more than once; g_clear_object nulls the pointer, so a second run skips this
  // block. Disconnecting comes first because someone else may still hold the GTK context, and its
  // signals must not reach a dead instance.
  if (self->im) {
    g_signal_handlers_disconnect_by_data(self->im, self);
    gtk_im_context_set_client_window(self->im, nullptr);
    g_clear_object(&self->im);
  }
  G_OBJECT_CLASS(tv_key_context_parent_class)->dispose(object);
}

void tv_key_context_finalize(GObject* object) {
  // Finalize runs once, after dispose, so the state can be deleted without a guard.
  delete self_of(object)->state;
  G_OBJECT_CLASS(tv_key_context_parent_class)->finalize(object);
}

void tv_key_context_class_init(TvKeyContextClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->dispose = tv_key_context_dispose;
  object->finalize = tv_key_context_finalize;
  WebKitInputMethodContextClass* context = WEBKIT_INPUT_METHOD_CONTEXT_CLASS(klass);
  // WebKit calls the context through these slots, which replace the parent class's versions.
  context->set_enable_preedit = set_enable_preedit;
  context->get_preedit = get_preedit;
  context->filter_key_event = filter_key_event;
  context->notify_focus_in = notify_focus_in;
  context->notify_focus_out = notify_focus_out;
  context->notify_cursor_area = notify_cursor_area;
  context->notify_surrounding = notify_surrounding;
  context->reset = reset;
}

// The input method draws its windows for the view's own window.
void on_realize(GtkWidget* view, gpointer data) {
  gtk_im_context_set_client_window(self_of(data)->im, gtk_widget_get_window(view));
}

// The view's window is destroyed on unrealize, so the input method has to let go of it here.
void on_unrealize(GtkWidget*, gpointer data) { gtk_im_context_set_client_window(self_of(data)->im, nullptr); }

}  // namespace

// The caller owns the returned reference. The view's signals are tied to the context's lifetime by
// g_signal_connect_object, which drops them when the context dies and keeps no reference to it.
WebKitInputMethodContext* new_key_context(GtkWidget* view) {
  auto* self = static_cast<TvKeyContext*>(g_object_new(tv_key_context_get_type(), nullptr));
  g_signal_connect_object(view, "realize", G_CALLBACK(on_realize), self, GConnectFlags(0));
  g_signal_connect_object(view, "unrealize", G_CALLBACK(on_unrealize), self, GConnectFlags(0));
  // A view that is already realized will not emit the signal now, so its window is handed over
  // directly.
  if (gtk_widget_get_realized(view)) on_realize(view, self);
  return WEBKIT_INPUT_METHOD_CONTEXT(self);
}

// Replaces the whole list, effective from the next key; an empty list sends every key to the input
// method.
void set_page_chords(WebKitInputMethodContext* context, std::vector<KeyChord> chords) {
  self_of(context)->state->chords = std::move(chords);
}

}  // namespace tv::platform
