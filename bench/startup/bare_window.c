/* The smallest GTK + WebKitGTK program: one window with a web view whose
 * page shows a line of text and runs one script. Prints "script <ms since
 * 1970>" when that script has run and "painted <ms>" once the first frame
 * is drawn, then ends. The yardstick for the editor's start-up.
 * Given a page file instead (bare_window PAGE.html), it shows that page,
 * prints the same two marks and "key <ms>" when the page posts it (a typed
 * key drawn), and ends on the key. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static int own_page = 0;

/* Prints "<label> <ms>" for the page's message. The default page ends on
 * its frame, a page file on its typed key. */
static void on_mark(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
  (void)manager;
  const char* label = data;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  printf("%s %.1f\n", label, jsc_value_to_double(value));
  fflush(stdout);
  if (strcmp(label, own_page ? "key" : "painted") == 0) gtk_main_quit();
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::started", G_CALLBACK(on_mark), "script");
  webkit_user_content_manager_register_script_message_handler(content, "started");
  g_signal_connect(content, "script-message-received::painted", G_CALLBACK(on_mark), "painted");
  webkit_user_content_manager_register_script_message_handler(content, "painted");
  g_signal_connect(content, "script-message-received::key", G_CALLBACK(on_mark), "key");
  webkit_user_content_manager_register_script_message_handler(content, "key");
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 840);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gchar* page = NULL;
  own_page = argc > 1 && g_file_get_contents(argv[1], &page, NULL, NULL);
  if (own_page) webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "about:blank");
  else
    webkit_web_view_load_html(
        WEBKIT_WEB_VIEW(view),
        "<!doctype html><title>bare</title><body><p>A line of text.</p><script>"
        "const now = () => performance.timeOrigin + performance.now();"
        "webkit.messageHandlers.started.postMessage(now());"
        "requestAnimationFrame(() => setTimeout(() => webkit.messageHandlers.painted.postMessage(now()), 0));"
        "</script></body>",
        "about:blank");
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  gtk_main();
  g_free(page);
  return 0;
}
