#pragma once
// The window's side of `InputOrder` (platform/input_order.h): sees the writer's input from the
// window system on its way into the web view, holds what must wait and gives it back to the view
// in its turn, and finds out what the page has taken: a marker key put behind the keys, and, for
// pointer input, asking the page until its count of input events stops changing. Both go through
// the user script `kInputOrderScript`, which runs in a script world of its own.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>

#include "platform/input_order.h"

namespace tallowind::platform {

// The script world the input script runs and is asked in; the page's own scripts cannot reach it.
extern const char* const kInputOrderWorld;
// Runs at document start in our own page, before any of the page's own scripts, so that its
// listeners see every event first: it counts the writer's input events and tells of markers.
extern const char* const kInputOrderScript;
// The script message channel the script tells of markers on.
extern const char* const kInputOrderChannel;

class ViewInput : public InputOrder::Page {
 public:
  // `content` is the view's user content manager, for the script and its message channel.
  ViewInput(WebKitWebView* view, WebKitUserContentManager* content);
  ~ViewInput() override;
  ViewInput(const ViewInput&) = delete;
  ViewInput& operator=(const ViewInput&) = delete;

  // Runs `work` once the page has taken everything the writer did before it (at once when nothing
  // can be overtaken). For menu commands.
  void after_input(std::function<void()> work) { order_.after_input(std::move(work)); }
  // The same for closing, which does not wait for a hung page: one that answers nothing for the
  // closing wait (10 s) is closed without the input it has not taken.
  void close_after_input(std::function<void()> close);

  // --- InputOrder::Page
  void confirm(InputOrder::Lane lane, std::uint64_t fence) override;
  void resume_after(std::uint32_t ms) override;

 private:
  gboolean on_event(GdkEvent* event);
  bool hold(InputOrder::Kind kind, GdkEvent* event);
  bool composing() const;
  void put_marker();
  void read_page();
  void page_read(std::uint64_t call, JSCValue* value);
  void marker_seen();
  void gone();
  void stop_fence();
  void watch_closing();
  void life() { last_life_us_ = g_get_monotonic_time(); }

  WebKitWebView* view_;
  WebKitUserContentManager* content_;
  InputOrder order_{*this};
  GCancellable* cancellable_;

  // The fence out now: what it waits for, and what the page's answers said.
  InputOrder::Lane lane_ = InputOrder::Lane::none;
  bool by_count_ = false;  // confirmed by the page's count of input events, not by a marker
  std::uint64_t fence_ = 0;
  std::uint64_t call_ = 0;  // the page read whose answer counts; older answers are ignored
  bool have_count_ = false;
  double count_ = 0;
  int unchanged_ = 0;  // answers in a row with the same count
  guint read_timer_ = 0;
  guint pause_timer_ = 0;

  bool last_press_held_ = false;  // the plain press of a double click was held

  // Closing waits for a live page however slow, but not for a hung one.
  bool closing_ = false;
  gint64 closing_us_ = 0;
  gint64 last_life_us_ = 0;
  guint closing_timer_ = 0;
};

}  // namespace tallowind::platform
