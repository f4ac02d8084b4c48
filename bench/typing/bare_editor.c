/* The yardstick for typing: GTK 3 and WebKitGTK with the web view settings
 * the editor uses (drawing without GL where there is no GPU, the web
 * process sandbox, developer extras as in its automation mode), showing one
 * local page. The page posts lines through the message handler "bench";
 * each is printed on its own line, and the program ends when the page posts
 * "end".
 *
 *   bare_editor file:///path/page.html
 */
#include <glob.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

static void on_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
  (void)manager;
  (void)data;
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  printf("%s\n", text);
  fflush(stdout);
  if (strcmp(text, "end") == 0) gtk_main_quit();
  g_free(text);
}

/* No render node: no GPU, so neither GTK nor the web view draws with GL. */
static int no_gpu(void) {
  glob_t found;
  int gpu = glob("/dev/dri/renderD*", 0, NULL, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return !gpu;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bare_editor PAGE-URI\n");
    return 2;
  }
  const int software = no_gpu();
  if (software && !getenv("GDK_GL")) setenv("GDK_GL", "disable", 0);
  gtk_init(&argc, &argv);

  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler(content, "bench");
  WebKitWebView* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, NULL));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  if (software) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare editor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 840);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(view, argv[1]);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  gtk_main();
  return 0;
}
