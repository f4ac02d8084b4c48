// RAII for GLib/GObject resources handed to us with ownership.
#pragma once

#include <glib-object.h>

#include <memory>

namespace tv::platform {

struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// A heap-held callable whose ownership passes to a GLib callback: box() gives
// the pointer, unbox() takes it back (and frees it when the result goes).
template <class T>
gpointer box(T value) {
  return std::make_unique<T>(std::move(value)).release();
}
template <class T>
std::unique_ptr<T> unbox(gpointer data) {
  return std::unique_ptr<T>(static_cast<T*>(data));
}
template <class T>
void destroy_boxed(gpointer data) {
  unbox<T>(data);
}

}  // namespace tv::platform
