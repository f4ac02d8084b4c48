/*
 * Hands functions to GLib's default main context, at once or after a delay. Each is boxed on the
 * heap, runs once and is then destroyed.
 */
#include "main_thread.hpp"

#include <glib.h>

#include <algorithm>

#include "gobject_ptr.hpp"

namespace tv::platform {

void on_main_thread(std::function<void()> fn) {
  using Fn = std::function<void()>;
  // On the thread that owns the context, `fn` runs before this call returns, so a caller must not
  // hold a lock that `fn` takes.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Fn*>(data))();
        return G_SOURCE_REMOVE;
      },
      box<Fn>(std::move(fn)), destroy_boxed<Fn>);
}

void on_main_thread_after(std::chrono::milliseconds delay, std::function<void()> fn) {
  using Fn = std::function<void()>;
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::max<std::chrono::milliseconds::rep>(0, delay.count())),
      [](gpointer data) -> gboolean {
        (*static_cast<Fn*>(data))();
        return G_SOURCE_REMOVE;
      },
      box<Fn>(std::move(fn)), destroy_boxed<Fn>);
}

}  // namespace tv::platform
