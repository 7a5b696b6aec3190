#include "platform/gtk/page_restart.h"

#include <string>

#include "platform/gtk/probe.h"
#include "platform/gtk/scheme_handler.h"

namespace tallowind::platform {

namespace {

// A page started again that ends before it has loaded, or within this time after, ended right
// after its start: starting it once more by itself would most likely end the same way.
constexpr gint64 kSteadyUs = 10 * G_USEC_PER_SEC;

constexpr gint kTryAgain = 1;

}  // namespace

PageRestart::PageRestart(GtkBox* box, WebKitWebView* view)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))), address_(kOrigin) {
  bar_ = gtk_info_bar_new();
  // Shown only with a message; the window's show_all leaves it hidden.
  gtk_widget_set_no_show_all(bar_, TRUE);
  text_ = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(text_), TRUE);
  gtk_label_set_xalign(GTK_LABEL(text_), 0);
  gtk_widget_show(text_);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar_))), text_);
  try_again_ = gtk_info_bar_add_button(GTK_INFO_BAR(bar_), kTryAgainLabel, kTryAgain);
  close_ = gtk_info_bar_add_button(GTK_INFO_BAR(bar_), kCloseLabel, GTK_RESPONSE_CLOSE);
  // A click on the bar leaves the keyboard with the page.
  gtk_widget_set_focus_on_click(try_again_, FALSE);
  gtk_widget_set_focus_on_click(close_, FALSE);
  probe::name_widget("try_again", try_again_);
  probe::name_widget("notice_close", close_);
  g_signal_connect(bar_, "response", G_CALLBACK(+[](GtkInfoBar*, gint response, gpointer self) {
                     static_cast<PageRestart*>(self)->respond(response);
                   }),
                   this);
  // Packed at the end after the view: between the menu bar and the page.
  gtk_box_pack_end(box, bar_, FALSE, FALSE, 0);

  // The address the page shows, kept: once its process has ended the view shows none.
  g_signal_connect(view_, "notify::uri", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer data) {
                     const char* uri = webkit_web_view_get_uri(view);
                     if (uri != nullptr && is_own_address(uri)) static_cast<PageRestart*>(data)->address_ = uri;
                   }),
                   this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     auto* self = static_cast<PageRestart*>(data);
                     if (event == WEBKIT_LOAD_FINISHED && self->started_again_ && self->loaded_us_ == 0) {
                       self->loaded_us_ = g_get_monotonic_time();
                     }
                   }),
                   this);
}

PageRestart::~PageRestart() {
  if (start_idle_ != 0) g_source_remove(start_idle_);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

void PageRestart::page_ended() {
  if (start_idle_ != 0) return;  // already on its way back
  const bool right_after_start = started_again_ && (loaded_us_ == 0 || g_get_monotonic_time() - loaded_us_ < kSteadyUs);
  if (right_after_start) {
    show(Notice::stopped_again);
    return;
  }
  // Once the engine is done with the ended process.
  start_idle_ = g_idle_add(
      [](gpointer data) -> gboolean {
        auto* self = static_cast<PageRestart*>(data);
        self->start_idle_ = 0;
        self->start_again();
        return G_SOURCE_REMOVE;
      },
      this);
  show(Notice::restarted);
}

// At the address the page showed: the interface reads the stored text afresh as it loads.
void PageRestart::start_again() {
  started_again_ = true;
  loaded_us_ = 0;
  webkit_web_view_load_uri(view_, address_.c_str());
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  probe::page_started_again(address_);
}

void PageRestart::show(Notice notice) {
  const bool restarted = notice == Notice::restarted;
  const char* text = restarted ? kPageRestartedText : kPageStoppedAgainText;
  gtk_label_set_text(GTK_LABEL(text_), text);
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar_), restarted ? GTK_MESSAGE_WARNING : GTK_MESSAGE_ERROR);
  gtk_widget_set_visible(try_again_, !restarted);
  gtk_widget_set_visible(close_, restarted);
  gtk_widget_show(bar_);
  probe::notice(text);
}

void PageRestart::respond(gint response) {
  if (response == kTryAgain) {
    start_again();
    show(Notice::restarted);
    return;
  }
  gtk_widget_hide(bar_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

}  // namespace tallowind::platform
