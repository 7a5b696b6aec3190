/* The platform's floor for typing: a GTK 3 + WebKitGTK 4.1 window of the application's size whose
 * page is one plain textarea holding a given text, with the application's hardware-acceleration
 * policy (never where the machine has no GPU render node, the engine's default otherwise).
 * bench/typing_window.py types into it and into the application the same way and compares.
 *
 *   tallowind_textarea_window TEXT_FILE [never|on-demand|always]
 *
 * The page times each key itself: from the keydown event (caught first, on the window; the engine's
 * event time stamps run on another clock) to the first animation frame after the input event, plus a
 * task after that frame (so the frame's own work is counted), and
 * posts "KEYLAT <ms>" to the window, which prints it on standard output. The same timer is put into
 * the application's page by the benchmark through the window probe.
 */

#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static GString* g_page = NULL;

static void answer(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  GInputStream* body = g_memory_input_stream_new_from_data(g_page->str, (gssize)g_page->len, NULL);
  webkit_uri_scheme_request_finish(request, body, (gint64)g_page->len, "text/html");
  g_object_unref(body);
}

/* The page's timings, printed at once: the benchmark reads them as they come. */
static void on_keylat(WebKitUserContentManager* content, WebKitJavascriptResult* result, gpointer data) {
  (void)content;
  (void)data;
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  printf("%s\n", text);
  fflush(stdout);
  g_free(text);
}

static gboolean has_gpu_render_node(void) {
  GDir* dri = g_dir_open("/dev/dri", 0, NULL);
  if (dri == NULL) return FALSE;
  gboolean found = FALSE;
  const char* name;
  while ((name = g_dir_read_name(dri)) != NULL) {
    if (g_str_has_prefix(name, "renderD")) {
      found = TRUE;
      break;
    }
  }
  g_dir_close(dri);
  return found;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) {
    g_printerr("usage: tallowind_textarea_window TEXT_FILE [never|on-demand|always]\n");
    return 2;
  }
  gchar* text = NULL;
  if (!g_file_get_contents(argv[1], &text, NULL, NULL)) {
    g_printerr("cannot read %s\n", argv[1]);
    return 2;
  }
  gchar* escaped = g_markup_escape_text(text, -1);
  g_free(text);
  g_page = g_string_new(
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>Bare textarea</title>"
      "<style>html,body{margin:0;height:100%}textarea{box-sizing:border-box;width:100%;height:100%;"
      "padding:24px 32px;border:0;font:16px/1.6 serif;resize:none}</style></head><body>"
      "<textarea id=\"field\" aria-label=\"Text\">");
  g_string_append(g_page, escaped);
  g_free(escaped);
  g_string_append(g_page,
                  "</textarea><script>"
                  "const field = document.getElementById('field');"
                  "let pressed = null;"
                  "addEventListener('keydown', () => { pressed = performance.now(); }, true);"
                  "field.addEventListener('input', () => {"
                  "  const at = pressed; pressed = null; if (at === null) return;"
                  "  requestAnimationFrame(() => setTimeout(() => window.webkit.messageHandlers.keylat.postMessage('KEYLAT ' + (performance.now() - at).toFixed(2)), 0));"
                  "});"
                  "field.focus(); field.setSelectionRange(field.value.length >> 1, field.value.length >> 1);"
                  "window.webkit.messageHandlers.keylat.postMessage('KEYREADY');"
                  "</script></body></html>");

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "floor", answer, NULL, NULL);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "floor");

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  const char* policy = argc > 2 ? argv[2] : NULL;
  if (policy != NULL && strcmp(policy, "always") == 0) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  } else if (policy != NULL && strcmp(policy, "on-demand") == 0) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND);
  } else if ((policy != NULL && strcmp(policy, "never") == 0) || !has_gpu_render_node()) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare textarea");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::keylat", G_CALLBACK(on_keylat), NULL);
  webkit_user_content_manager_register_script_message_handler(content, "keylat");
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                            "user-content-manager", content, NULL));
  g_object_unref(settings);
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://localhost/");
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  gtk_main();
  return 0;
}
