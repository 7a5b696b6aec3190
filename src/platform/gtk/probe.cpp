/*
 * Drives the window from a test: built with TALLOWIND_WINDOW_PROBE, it reads one command per line
 * from stdin on the main loop and answers on stdout with lines that start with "PROBE". The
 * window's parts call the public functions to report events and to hand over the window, the view,
 * named widgets and the fatal dialog, which are kept in file-scope globals. Commands read that
 * state or queue answers for take_dialog_answer to hand out in order. Without the macro, every
 * function is an empty stub that reports nothing and returns none.
 */
#include "platform/gtk/probe.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/children.h"

namespace tallowind::platform::probe {

#ifdef TALLOWIND_WINDOW_PROBE

namespace {

// Stays null until attach or dialog_shown is called; evaluate answers "eval-error no page" until
// then.
GtkWidget* g_window = nullptr;
WebKitWebView* g_view = nullptr;
GtkDialog* g_dialog = nullptr;
// Buttons by the ids given to name_widget; a later name_widget with the same id replaces the
// earlier widget.
std::map<std::string, GtkWidget*> g_widgets;
// Answers in the order they were queued; an empty inner value stands for a refusal.
std::deque<std::optional<std::string>> g_answers;
// Set only by a "flush-wait" command; it stays none until one arrives.
std::optional<guint> g_flush_wait_ms;

void say(const std::string& line) {
  std::printf("PROBE %s\n", line.c_str());
  // The flush sends each line right away even when stdout is a pipe, so the test does not wait on
  // a buffer.
  std::fflush(stdout);
}

void evaluate(const std::string& script) {
  if (g_view == nullptr) return say("eval-error no page");
  // The result arrives later as its own "eval" or "eval-error" line, and other lines may come out
  // in between.
  webkit_web_view_evaluate_javascript(
      g_view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          say(std::string("eval-error ") + (error ? error->message : "unknown"));
          if (error) g_error_free(error);
          return;
        }
        // The value is reported as JSON, and "null" is used when it cannot be turned into JSON.
        gchar* json = jsc_value_to_json(value, 0);
        say(std::string("eval ") + (json ? json : "null"));
        g_free(json);
        g_object_unref(value);
      },
      nullptr);
}

// Whether the widget is still sliding into place: the message bar above the page slides in, and
// a point taken meanwhile is not where the widget comes to rest (it may even be above the window).
bool sliding_in(GtkWidget* widget) {
  // Walks up to the top, since the revealer can be any ancestor of the widget.
  for (GtkWidget* w = widget; w != nullptr; w = gtk_widget_get_parent(w)) {
    if (GTK_IS_REVEALER(w) && !gtk_revealer_get_child_revealed(GTK_REVEALER(w))) return true;
  }
  return false;
}

// Says where the widget's centre is on the screen, or "none" while it is not there to click.
void say_where(const std::string& id) {
  const auto it = g_widgets.find(id);
  if (it == g_widgets.end() || !gtk_widget_get_mapped(it->second) || sliding_in(it->second)) {
    return say("locate " + id + " none");
  }
  GtkWidget* w = it->second;
  GtkWidget* top = gtk_widget_get_toplevel(w);
  GtkAllocation a;
  gtk_widget_get_allocation(w, &a);
  int x = 0, y = 0, ox = 0, oy = 0;
  // The centre is first found in toplevel coordinates and then shifted by the window's screen
  // origin; for example, an 80x30 button at 100,200 in a window whose origin is 10,20 reports "150
  // 235".
  if (!gtk_widget_translate_coordinates(w, top, a.width / 2, a.height / 2, &x, &y)) return say("locate " + id + " none");
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  say("locate " + id + " " + std::to_string(x + ox) + " " + std::to_string(y + oy));
}

struct LocateWait {
  std::string id;
  gulong handler = 0;
};

// Answers once the widget's window has drawn its next frame: a widget shown a moment ago (a
// message bar's button) gets its place only in the layout of that frame.
void locate(const std::string& id) {
  const auto it = g_widgets.find(id);
  GdkFrameClock* clock = nullptr;
  if (it != g_widgets.end() && gtk_widget_get_mapped(it->second)) {
    clock = gtk_widget_get_frame_clock(gtk_widget_get_toplevel(it->second));
  }
  // Without a mapped widget and a frame clock, no frame is coming, so the answer is given at once
  // (usually "none").
  if (clock == nullptr) return say_where(id);
  auto* wait = new LocateWait{id};
  wait->handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer data) {
                                     auto* done = static_cast<LocateWait*>(data);
                                     // The handler disconnects itself, so each locate answers
                                     // exactly once.
                                     g_signal_handler_disconnect(c, done->handler);
                                     say_where(done->id);
                                     delete done;
                                   }),
                                   wait);
  // Queuing a draw makes sure a frame is painted and "after-paint" fires even when nothing else
  // changes.
  gtk_widget_queue_draw(gtk_widget_get_toplevel(it->second));
}

void screenshot(const std::string& path) {
  GdkWindow* root = gdk_get_default_root_window();
  // Captures the whole root window, so any dialog over the window is in the shot too.
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
  const bool ok = shot != nullptr && gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
  if (shot) g_object_unref(shot);
  say("shot " + std::string(ok ? "ok" : "failed"));
}

// Stops the page's web process for `ms` milliseconds, as a slow computer may pause it: the window
// has to wait for it however long it takes, and not take the pause for a hung page.
void pause_page(guint ms) {
  auto* paused = new std::vector<pid_t>;
  for (const ChildProcess& child : child_processes()) {
    // The kernel keeps only 15 characters of a command name, so the web process is matched by that
    // prefix.
    if (child.name.rfind("WebKitWebProces", 0) == 0) paused->push_back(child.pid);
  }
  for (const pid_t pid : *paused) kill(pid, SIGSTOP);
  say("page paused " + std::to_string(paused->size()));
  // The vector lives until the timer has run; the destroy notify frees it after SIGCONT has been
  // sent.
  g_timeout_add_full(
      G_PRIORITY_HIGH, ms,
      [](gpointer data) -> gboolean {
        for (const pid_t pid : *static_cast<std::vector<pid_t>*>(data)) kill(pid, SIGCONT);
        say("page resumed");
        return G_SOURCE_REMOVE;
      },
      paused, [](gpointer data) { delete static_cast<std::vector<pid_t>*>(data); });
}

void command(const std::string& line) {
  // The verb is the text before the first space, and the rest is everything after it, so "eval 1 +
  // 1" evaluates "1 + 1".
  const auto space = line.find(' ');
  const std::string verb = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  if (verb == "eval") return evaluate(rest);
  if (verb == "locate") return locate(rest);
  if (verb == "shot") return screenshot(rest);
  if (verb == "dialog") {
    g_answers.emplace_back(rest);
    return say("dialog queued");
  }
  if (verb == "dialog-cancel") {
    g_answers.emplace_back(std::nullopt);
    return say("dialog queued");
  }
  if (verb == "flush-wait" || verb == "pause-page") {
    char* end = nullptr;
    // "pause-page 250" gives 250 ms, while "250ms" stops parsing at 'm' and is refused, as are an
    // empty argument and a value above G_MAXUINT.
    const unsigned long ms = std::strtoul(rest.c_str(), &end, 10);
    if (rest.empty() || *end != '\0' || ms > G_MAXUINT) return say(verb + " refused");
    if (verb == "pause-page") return pause_page(static_cast<guint>(ms));
    g_flush_wait_ms = static_cast<guint>(ms);
    return say(verb + " set");
  }
  // Without a fatal dialog on record, "dismiss" falls through and is answered "unknown dismiss".
  if (verb == "dismiss" && g_dialog != nullptr) {
    gtk_dialog_response(g_dialog, GTK_RESPONSE_CLOSE);
    return say("dismissed");
  }
  say("unknown " + verb);
}

gboolean on_stdin(GIOChannel* channel, GIOCondition condition, gpointer) {
  if (condition & G_IO_IN) {
    gchar* text = nullptr;
    gsize length = 0;
    // Reads one line per wakeup; any further lines wake the watch again.
    const GIOStatus status = g_io_channel_read_line(channel, &text, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_NORMAL && text != nullptr) {
      std::string line(text, length);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      g_free(text);
      if (!line.empty()) command(line);
      return G_SOURCE_CONTINUE;
    }
    g_free(text);
    // G_IO_STATUS_AGAIN keeps the watch; end of input, an error or a hang-up removes it, and after
    // that no more commands are read.
    if (status == G_IO_STATUS_AGAIN) return G_SOURCE_CONTINUE;
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

bool enabled() { return true; }

void start() {
  // The watch holds its own reference to the channel, so this reference can be dropped right after
  // adding it.
  GIOChannel* in = g_io_channel_unix_new(0);
  g_io_add_watch(in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin, nullptr);
  g_io_channel_unref(in);
}

void attach(GtkWidget* window, WebKitWebView* view) {
  g_window = window;
  g_view = view;
}

void name_widget(const std::string& id, GtkWidget* widget) {
  g_widgets[id] = widget;
  // A dialog's buttons go with it: the name is forgotten, unless it names a newer widget by then.
  g_signal_connect_data(
      widget, "destroy", G_CALLBACK(+[](GtkWidget* gone, gpointer name) {
        const auto it = g_widgets.find(*static_cast<std::string*>(name));
        // The name is erased only if it still points at the destroyed widget, so a newer widget
        // with the same id keeps it.
        if (it != g_widgets.end() && it->second == gone) g_widgets.erase(it);
      }),
      new std::string(id), [](gpointer name, GClosure*) { delete static_cast<std::string*>(name); }, GConnectFlags(0));
}

void page_loaded(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  say(std::string("loaded ") + (uri ? uri : ""));
}

void opened(const std::string& url) { say("opened " + url); }

void dialog_shown(GtkDialog* dialog) {
  g_dialog = dialog;
  say("fatal-dialog");
}

void question_shown(GtkWindow* dialog, const char* kind, const std::string& text, bool over_window) {
  const char* title = gtk_window_get_title(dialog);
  const nlohmann::json shown = {{"title", title != nullptr ? title : ""},
                                {"kind", kind},
                                {"text", text},
                                {"modal", gtk_window_get_modal(dialog) == TRUE},
                                {"overWindow", over_window}};
  // The replace handler turns invalid UTF-8 in the page's text into replacement characters instead
  // of throwing.
  say("question " + shown.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::optional<guint> flush_wait_ms() { return g_flush_wait_ms; }
void keys_stalled() { say("keys stalled"); }
void keys_quiet() { say("keys quiet"); }

void page_ended(WebKitWebProcessTerminationReason reason) {
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory"
                                                                         : "ended";
  say(std::string("page ended ") + why);
}
void page_started_again(const std::string& address) { say("page started again " + address); }
void notice(const char* text) { say(std::string("notice ") + text); }

void exit_finished(const char* how) { say(std::string("exit ") + how); }
std::optional<WebKitHardwareAccelerationPolicy> acceleration_policy() {
  // Lets a test pick the engine's hardware acceleration; an unset or unknown value leaves the
  // choice to the caller.
  const char* name = g_getenv("TALLOWIND_PROBE_ACCELERATION");
  if (name == nullptr) return std::nullopt;
  const std::string policy(name);
  if (policy == "never") return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  if (policy == "on-demand") return WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
  if (policy == "always") return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
  return std::nullopt;
}

// An empty outer value means nothing is queued; an empty inner value means the queued answer is a
// refusal from "dialog-cancel".
std::optional<std::optional<std::string>> take_dialog_answer() {
  if (g_answers.empty()) return std::nullopt;
  auto answer = g_answers.front();
  g_answers.pop_front();
  return answer;
}

#else

// Without the probe, every hook does nothing and every query returns none, so the window runs as
// if no test were attached.
bool enabled() { return false; }
void start() {}
void attach(GtkWidget*, WebKitWebView*) {}
void name_widget(const std::string&, GtkWidget*) {}
void page_loaded(WebKitWebView*) {}
void opened(const std::string&) {}
void dialog_shown(GtkDialog*) {}
void question_shown(GtkWindow*, const char*, const std::string&, bool) {}
std::optional<guint> flush_wait_ms() { return std::nullopt; }
void keys_stalled() {}
void keys_quiet() {}
void page_ended(WebKitWebProcessTerminationReason) {}
void page_started_again(const std::string&) {}
void notice(const char*) {}
void exit_finished(const char*) {}
std::optional<WebKitHardwareAccelerationPolicy> acceleration_policy() { return std::nullopt; }
std::optional<std::optional<std::string>> take_dialog_answer() { return std::nullopt; }

#endif

}  // namespace tallowind::platform::probe
