#pragma once
// Test probe of the window, compiled in only when TALLOWIND_WINDOW_PROBE is set (the test build):
// reads commands from standard input (evaluate a script in the page, locate a menu item on screen,
// take a screenshot, answer the next file dialog, dismiss the start-failure dialog, set the exit's
// wait for the page, stop the page's web process for a while) and prints "PROBE ..." lines, among
// them when the page's web process ended, when the page was started again and what the window's
// message bar says. In the application every function does nothing.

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
// The page asked a question in the window's own dialog: "question" and a JSON object with the
// dialog's title, the question's kind ("alert", "confirm", "prompt", "before-unload") and text,
// whether it is modal and whether it is transient for the main window. Its buttons are
// "question_ok" and "question_cancel" for "locate".
void question_shown(GtkWindow* dialog, const char* kind, const std::string& text, bool over_window);
// How long an exit waits for the page to answer its flush request, when a test set it
// ("flush-wait <ms>"), so that a test on a loaded machine sees the page's answer and not the wait
// running out.
std::optional<guint> flush_wait_ms();
// Closing's wait for a page that answers nothing ran out: the page was given up as hung ("keys
// stalled").
void keys_stalled();
// A marker key never reached a page that answered all along, so the keys before it were taken as
// handled ("keys quiet").
void keys_quiet();
// The page's web process ended ("page ended crashed", "page ended memory", "page ended ended" for
// an end the engine was asked for).
void page_ended(WebKitWebProcessTerminationReason reason);
// The page was started again at `address` after its process ended ("page started again <address>").
void page_started_again(const std::string& address);
// The message bar above the page shows `text` ("notice <text>").
void notice(const char* text);
// The exit's wait for the page ended: "flushed" (the page answered), "waited" (the wait ran out)
// or "no-page" (no page to ask).
void exit_finished(const char* how);
// The engine's acceleration policy named by TALLOWIND_PROBE_ACCELERATION ("never", "on-demand",
// "always"), so bench/typing_window.py can compare them; none leaves the window's own choice.
std::optional<WebKitHardwareAccelerationPolicy> acceleration_policy();
// The answer queued for the next file dialog: a path, or none for a cancelled dialog.
std::optional<std::optional<std::string>> take_dialog_answer();

}  // namespace tallowind::platform::probe
