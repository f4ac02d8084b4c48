// The web view's own print operation: the toolkit's print dialog over the
// window. The dialog runs from the main loop's next turn, so the caller
// learns at once that the request was made, not how printing ended.
#include "desktop_impl.hpp"

namespace tv::platform {

namespace {

struct PrintJob {
  GObjectPtr<WebKitPrintOperation> operation;
  GObjectPtr<GtkWindow> parent;
};

gboolean run_print_dialog(gpointer data) {
  auto job = unbox<PrintJob>(data);
  auto response = webkit_print_operation_run_dialog(job->operation.get(), job->parent.get());
  if (response == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
    // Printing goes on after the dialog; "finished" follows it, also a failed one.
    g_signal_connect(job->operation.release(), "finished",
                     G_CALLBACK(+[](WebKitPrintOperation* op, gpointer) { g_object_unref(op); }), nullptr);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

Status print_window_view(Desktop::Impl& impl) {
  if (!impl.view || !impl.window) return fail("current webview is not a WebviewWindow");
  PrintJob job{GObjectPtr<WebKitPrintOperation>(webkit_print_operation_new(impl.view)),
               GObjectPtr<GtkWindow>(GTK_WINDOW(g_object_ref(impl.window)))};
  g_idle_add(run_print_dialog, box(std::move(job)));
  return {};
}

}  // namespace tv::platform
