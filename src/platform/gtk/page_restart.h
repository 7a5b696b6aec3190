#pragma once
// Brings the window's page back when its web process ends (a crash, the memory limit, the process
// killed): the page is started again at the address it showed, and a message bar above it tells
// the writer, so that they check their last words (what the page held and had not saved went
// with its process). A page that ends again right after it was started again is not started
// again by itself, so that one that cannot live does not restart in a loop; the bar then offers
// to try again.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace tallowind::platform {

// What the message bar says.
inline constexpr const char* kPageRestartedText =
    "The page stopped and was started again. Check that your last words were saved.";
inline constexpr const char* kPageStoppedAgainText = "The page stopped again right after it was started again.";
inline constexpr const char* kTryAgainLabel = "Try again";
inline constexpr const char* kCloseLabel = "Close";

class PageRestart {
 public:
  // The bar goes into `box`, the window's column, just above `view`, which is already in it.
  PageRestart(GtkBox* box, WebKitWebView* view);
  ~PageRestart();
  PageRestart(const PageRestart&) = delete;
  PageRestart& operator=(const PageRestart&) = delete;

  // The page's web process ended while the window goes on: start the page again, or, when it ended
  // right after the last start, offer to try again.
  void page_ended();

 private:
  enum class Notice { restarted, stopped_again };

  void start_again();
  void show(Notice notice);
  void respond(gint response);

  WebKitWebView* view_;
  GtkWidget* bar_;
  GtkWidget* text_;
  GtkWidget* close_;
  GtkWidget* try_again_;

  std::string address_;  // the last address of our origin the page showed
  // The page was started again after an end, and when that page finished loading (0: not yet).
  bool started_again_ = false;
  gint64 loaded_us_ = 0;
  guint start_idle_ = 0;
};

}  // namespace tallowind::platform
