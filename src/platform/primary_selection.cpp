/*
 * Reads PRIMARY through GTK's asynchronous request, with the caller's callback kept on the heap
 * until the text comes.
 */
#include "primary_selection.hpp"

#include <gtk/gtk.h>

#include <memory>

namespace tv::platform {

void read_primary_text(std::function<void(std::optional<std::string>)> done) {
  using Done = std::function<void(std::optional<std::string>)>;
  auto box = std::make_unique<Done>(std::move(done));
  gtk_clipboard_request_text(
      gtk_clipboard_get(GDK_SELECTION_PRIMARY),
      [](GtkClipboard*, const gchar* text, gpointer data) {
        // Owns again what release() gave up, so the callback is freed after its run.
        std::unique_ptr<Done> d(static_cast<Done*>(data));
        (*d)(text ? std::optional<std::string>(text) : std::nullopt);
      },
      box.release());
}

}  // namespace tv::platform
