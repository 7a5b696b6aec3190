/* The platform's floor for the window's start: the least a GTK 3 + WebKitGTK 4.1 program does to
 * show a page of its own. One window of the application's size with one web view, a custom scheme
 * answering one static page from memory, nothing else. bench/window_start.py starts it beside the
 * application and measures both the same way.
 *
 *   tallowind_floor_window
 *
 * The web view is set up like the application's (JavaScript on, the same scheme kind), so that the
 * difference measured is what the application adds on top of the platform.
 */

#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char kPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Floor</title>"
    "<style>body{margin:0;font:15px sans-serif;background:#f6f4ef;color:#222}"
    "header{padding:24px 32px;background:#2f3e46;color:#fff;font-size:22px}"
    "main{padding:24px 32px}.card{display:inline-block;width:220px;height:120px;margin:0 16px 16px 0;"
    "padding:16px;background:#fff;border:1px solid #ddd;border-radius:8px;vertical-align:top}</style>"
    "</head><body><header>Projects</header><main>"
    "<div class=\"card\"><b>The Salt Door</b><p>A novel in three parts.</p></div>"
    "<div class=\"card\"><b>Lantern River</b><p>Short stories.</p></div>"
    "<div class=\"card\"><b>Ash and Morning</b><p>Draft, 300,000 words.</p></div>"
    "</main></body></html>";

static void answer(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  GInputStream* body = g_memory_input_stream_new_from_data(kPage, (gssize)strlen(kPage), NULL);
  webkit_uri_scheme_request_finish(request, body, (gint64)strlen(kPage), "text/html");
  g_object_unref(body);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "floor", answer, NULL, NULL);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "floor");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
