#pragma once
// The window's side of `InputOrder` (platform/input_order.h): notes every key of the writer on its
// way into the web view, holds pointer input that must not overtake those keys, puts the marker key
// behind them and reads the page's answers through the user script `kInputOrderScript`.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/input_order.h"

namespace tallowind::platform {

// Runs at document start in our own page, before any of the page's own scripts, so that its
// listeners see every key first: it answers for markers, and tells of every other key handled.
extern const char* const kInputOrderScript;

class ViewInput : public InputOrder::Page {
 public:
  explicit ViewInput(WebKitWebView* view);
  ~ViewInput() override;
  ViewInput(const ViewInput&) = delete;
  ViewInput& operator=(const ViewInput&) = delete;

  // Runs `work` once the page has handled every key the writer typed before it (at once when none
  // can be waiting). For menu commands and the frame's own requests to the page.
  void after_keys(std::function<void()> work) { order_.after_keys(std::move(work)); }

  // --- InputOrder::Page
  void send_marker(std::uint64_t fence) override;
  void ask(std::uint64_t fence) override;

 private:
  gboolean on_event(GdkEvent* event);
  void hold(GdkEvent* event);
  void call_page(const char* function, GVariant* args, std::uint64_t fence, bool arming);
  void page_answered(std::uint64_t fence, JSCValue* value, bool arming);
  void put_marker(GdkWindow* window);
  void watch(std::uint64_t fence);
  void stop_watch();

  WebKitWebView* view_;
  InputOrder order_{*this};
  GCancellable* cancellable_;
  std::string token_;  // the page's name for the marker in flight
  guint stall_timer_ = 0;
  std::uint64_t watched_ = 0;
  bool replaying_ = false;
};

}  // namespace tallowind::platform
