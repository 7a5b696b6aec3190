#pragma once
// Test probe of the window, compiled in only when TALLOWIND_WINDOW_PROBE is set (the test build):
// reads commands from standard input (evaluate a script in the page, locate a menu item on screen,
// take a screenshot, answer the next file dialog, dismiss the start-failure dialog) and prints
// "PROBE ..." lines. In the application every function does nothing.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace tallowind::platform::probe {

bool enabled();
void start();
void attach(GtkWidget* window, WebKitWebView* view);
void name_widget(const std::string& id, GtkWidget* widget);
void page_loaded(WebKitWebView* view);
void opened(const std::string& url);
void dialog_shown(GtkDialog* dialog);
// The engine's acceleration policy named by TALLOWIND_PROBE_ACCELERATION ("never", "on-demand",
// "always"), so bench/typing_window.py can compare them; none leaves the window's own choice.
std::optional<WebKitHardwareAccelerationPolicy> acceleration_policy();
// The answer queued for the next file dialog: a path, or none for a cancelled dialog.
std::optional<std::optional<std::string>> take_dialog_answer();

}  // namespace tallowind::platform::probe
