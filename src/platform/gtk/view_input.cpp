#include "platform/gtk/view_input.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/probe.h"

namespace tallowind::platform {

const char* const kInputOrderWorld = "tallowind-input";
const char* const kInputOrderChannel = "tallowindInput";

// The marker is a key press the page sees as key "Unidentified", code "Unidentified", key code 0
// (F35, which no keyboard sends, without a hardware key code). The script's listener, the first of
// all, takes it out of the event's way and tells the window. It counts every event of the writer,
// markers too; the window reads the count to see whether input is still arriving.
const char* const kInputOrderScript = R"js((() => {
  if (location.origin !== 'tallowind://localhost') return;
  let seen = 0;
  const isMarker = (e) => e.key === 'Unidentified' && e.code === 'Unidentified' && e.keyCode === 0;
  const key = (e) => {
    if (!e.isTrusted) return;
    seen += 1;
    if (!isMarker(e)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (e.type === 'keydown') {
      try { webkit.messageHandlers.tallowindInput.postMessage('marker'); } catch (error) { /* no window to tell */ }
    }
  };
  const other = (e) => { if (e.isTrusted) seen += 1; };
  addEventListener('keydown', key, true);
  addEventListener('keyup', key, true);
  for (const type of ['pointerdown', 'pointerup', 'pointermove', 'pointerover', 'pointerout', 'pointercancel',
    'mousedown', 'mouseup', 'mousemove', 'mouseover', 'mouseout', 'contextmenu',
    'touchstart', 'touchmove', 'touchend', 'touchcancel']) {
    addEventListener(type, other, { capture: true, passive: true });
  }
  Object.defineProperty(globalThis, '__tallowindInput', { value: Object.freeze({ seen: () => seen }) });
})();)js";

namespace {

constexpr guint kMarkerKeyval = GDK_KEY_F35;
constexpr const char* kReadFunction =
    "return typeof globalThis.__tallowindInput === 'object' ? globalThis.__tallowindInput.seen() : null;";

// How long closing waits for a page that answers nothing at all before it closes without the
// input the page has not taken: far longer than any key a working page takes, short enough that
// the window still closes within about a quarter of a minute.
constexpr guint kClosingWaitMs = 10000;
// While keys are confirmed by their marker, the page is asked this often whether it still lives
// and takes input.
constexpr guint kKeyReadMs = 50;
// Input has reached the page when answers in a row show no new input event: each answer comes
// after the event the view had sent when it was asked, and the view sends the next as soon as the
// page has taken one, so an answer that shows no new event means the view has nothing left to send.
// Pointer input is asked at once again, so two answers are enough.
constexpr int kUnchangedAnswers = 2;
// A marker the page never sees (an input method that takes it without showing a composition)
// leaves a page that answers and takes no input: after three answers 50 ms apart without any, the
// keys before it count as taken. The time is for an input method that hands keys back later, from
// its own process.
constexpr int kQuietAnswers = 3;

// The event the main loop is handing out from the window system's queue now, if any. Events the
// view gets otherwise (the view passing back a key the page did not use, input given back by this
// order, the marker) are not the writer's new input.
GdkEvent* g_from_queue = nullptr;

void dispatch_from_queue(GdkEvent* event, gpointer) {
  GdkEvent* outer = g_from_queue;
  g_from_queue = event;
  gtk_main_do_event(event);
  g_from_queue = outer;
}

// Input methods (IBus, Fcitx) hand a key they did not use back through the queue with one of
// these bits set; it belongs to a key already let through and must keep the method's own order.
constexpr guint kInputMethodBits = GDK_MODIFIER_RESERVED_24_MASK | GDK_MODIFIER_RESERVED_25_MASK;

struct Read {
  ViewInput* self;
  std::uint64_t call;
};

// Shift+Tab comes from the window system as a key of its own (ISO_Left_Tab), which the web engine
// names "Unidentified": focus loops that look for key "Tab" with Shift held (the page's dialogs and
// menus among them) would let it through. The view gets it as what the writer pressed, Tab with
// Shift, before anything copies the event to hold it.
void shift_tab_as_tab(GdkEventKey& key) {
  if (key.keyval == GDK_KEY_ISO_Left_Tab && (key.state & GDK_SHIFT_MASK)) key.keyval = GDK_KEY_Tab;
}

}  // namespace

ViewInput::ViewInput(WebKitWebView* view, WebKitUserContentManager* content)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))),
      content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content))),
      cancellable_(g_cancellable_new()) {
  static const bool installed = [] {
    gdk_event_handler_set(dispatch_from_queue, nullptr, nullptr);
    return true;
  }();
  (void)installed;

  WebKitUserScript* script =
      webkit_user_script_new_for_world(kInputOrderScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kInputOrderWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_in_world(content_, kInputOrderChannel, kInputOrderWorld);
  g_signal_connect(content_, (std::string("script-message-received::") + kInputOrderChannel).c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self) {
                     static_cast<ViewInput*>(self)->marker_seen();
                   }),
                   this);

  g_signal_connect(view_, "event", G_CALLBACK(+[](GtkWidget*, GdkEvent* event, gpointer self) -> gboolean {
                     return static_cast<ViewInput*>(self)->on_event(event);
                   }),
                   this);
  // A new document, or none: what the old one had not taken went with it.
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_COMMITTED) static_cast<ViewInput*>(self)->gone();
                   }),
                   this);
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
                     static_cast<ViewInput*>(self)->gone();
                   }),
                   this);
}

ViewInput::~ViewInput() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  stop_fence();
  for (guint* timer : {&pause_timer_, &closing_timer_}) {
    if (*timer != 0) g_source_remove(*timer);
    *timer = 0;
  }
  g_signal_handlers_disconnect_by_data(content_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(content_);
  g_object_unref(view_);
}

gboolean ViewInput::on_event(GdkEvent* event) {
  if (event != g_from_queue) return FALSE;
  const GdkEventType type = gdk_event_get_event_type(event);
  switch (type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      shift_tab_as_tab(event->key);
      if (event->key.state & kInputMethodBits) return FALSE;
      return hold(InputOrder::Kind::key, event);
    case GDK_BUTTON_PRESS: {
      const bool held = hold(InputOrder::Kind::button, event);
      last_press_held_ = held;
      return held;
    }
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
      // When the plain press before it was held, the view counts the clicks from the plain presses'
      // times as they go back; passing this one as well would make a double click a triple one.
      return last_press_held_ ? TRUE : FALSE;
    case GDK_BUTTON_RELEASE:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
      return hold(InputOrder::Kind::button, event);
    case GDK_MOTION_NOTIFY: {
      constexpr guint buttons =
          GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_BUTTON4_MASK | GDK_BUTTON5_MASK;
      return hold((event->motion.state & buttons) ? InputOrder::Kind::drag : InputOrder::Kind::hover, event);
    }
    case GDK_TOUCH_UPDATE:
      return hold(InputOrder::Kind::drag, event);
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
      return hold(InputOrder::Kind::hover, event);
    case GDK_SCROLL:
      return hold(InputOrder::Kind::scroll, event);
    default:
      return FALSE;
  }
}

// True when the order keeps the event: the view gets a copy in its turn, and the original stops.
bool ViewInput::hold(InputOrder::Kind kind, GdkEvent* event) {
  std::shared_ptr<GdkEvent> copy(gdk_event_copy(event), gdk_event_free);
  return !order_.arrive(kind, gdk_event_get_time(event),
                        [this, copy] { gtk_widget_event(GTK_WIDGET(view_), copy.get()); });
}

void ViewInput::close_after_input(std::function<void()> close) {
  order_.after_input([this, close = std::move(close)] {
    closing_ = false;
    close();
  });
  if (!order_.holding()) return;
  closing_ = true;
  closing_us_ = g_get_monotonic_time();
  watch_closing();
}

// While closing waits, a page that answers nothing (no read answered, no marker seen) for the
// closing wait is given up: what it has not taken goes to it anyway and the window closes.
void ViewInput::watch_closing() {
  if (closing_timer_ != 0) return;
  closing_timer_ = g_timeout_add(
      250,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<ViewInput*>(data);
        if (!self->closing_ || !self->order_.holding()) {
          self->closing_timer_ = 0;
          return G_SOURCE_REMOVE;
        }
        if (!self->order_.fencing()) return G_SOURCE_CONTINUE;  // held pointer input going back at its pace
        const gint64 since = std::max(self->closing_us_, self->last_life_us_);
        const gint64 limit = static_cast<gint64>(kClosingWaitMs) * 1000;
        if (g_get_monotonic_time() - since < limit) return G_SOURCE_CONTINUE;
        self->closing_timer_ = 0;
        probe::keys_stalled();
        self->stop_fence();
        self->order_.page_gone();
        return G_SOURCE_REMOVE;
      },
      this);
}

void ViewInput::confirm(InputOrder::Lane lane, std::uint64_t fence) {
  stop_fence();
  lane_ = lane;
  fence_ = fence;
  have_count_ = false;
  unchanged_ = 0;
  // An input method composing (a dead key waiting for its letter) would take the marker into its
  // composition: the keys are then confirmed as pointer input is, by the page's count of events.
  by_count_ = lane == InputOrder::Lane::pointer || composing();
  if (!by_count_) put_marker();
  read_page();
}

void ViewInput::resume_after(std::uint32_t ms) {
  if (pause_timer_ != 0) g_source_remove(pause_timer_);
  pause_timer_ = g_timeout_add(
      ms,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<ViewInput*>(data);
        self->pause_timer_ = 0;
        self->order_.resume();
        return G_SOURCE_REMOVE;
      },
      this);
}

bool ViewInput::composing() const {
  WebKitInputMethodContext* context = webkit_web_view_get_input_method_context(view_);
  if (context == nullptr) return false;
  gchar* preedit = nullptr;
  webkit_input_method_context_get_preedit(context, &preedit, nullptr, nullptr);
  const bool active = preedit != nullptr && *preedit != '\0';
  g_free(preedit);
  return active;
}

// The marker goes through the view's own key handling (the input method too), so it queues behind
// the keys waiting there.
void ViewInput::put_marker() {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view_));
  if (window == nullptr) return;  // no page to type into; the read finds none either
  GdkEvent* marker = gdk_event_new(GDK_KEY_PRESS);
  marker->key.window = GDK_WINDOW(g_object_ref(window));
  marker->key.send_event = TRUE;
  marker->key.time = GDK_CURRENT_TIME;
  marker->key.keyval = kMarkerKeyval;
  marker->key.string = g_strdup("");
  gdk_event_set_device(marker, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_window_get_display(window))));
  gtk_widget_event(GTK_WIDGET(view_), marker);
  gdk_event_free(marker);
}

void ViewInput::read_page() {
  const std::uint64_t call = ++call_;
  webkit_web_view_call_async_javascript_function(
      view_, kReadFunction, -1, nullptr, kInputOrderWorld, nullptr, cancellable_,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Read> read(static_cast<Read*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error) g_error_free(error);
        if (!cancelled) read->self->page_read(read->call, value);
        if (value) g_object_unref(value);
      },
      new Read{this, call});
}

void ViewInput::page_read(std::uint64_t call, JSCValue* value) {
  if (call != call_ || lane_ == InputOrder::Lane::none) return;  // the fence ended without it
  if (value == nullptr || !jsc_value_is_number(value)) {
    gone();  // no page of ours to ask: another address, or one still loading
    return;
  }
  life();
  const double count = jsc_value_to_double(value);
  unchanged_ = have_count_ && count == count_ ? unchanged_ + 1 : 0;
  have_count_ = true;
  count_ = count;
  if (unchanged_ >= (by_count_ ? kUnchangedAnswers : kQuietAnswers)) {
    const std::uint64_t fence = fence_;
    stop_fence();
    if (!by_count_) probe::keys_quiet();
    order_.passed(fence);
    return;
  }
  if (by_count_) {
    read_page();
    return;
  }
  read_timer_ = g_timeout_add(
      kKeyReadMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<ViewInput*>(data);
        self->read_timer_ = 0;
        self->read_page();
        return G_SOURCE_REMOVE;
      },
      this);
}

void ViewInput::marker_seen() {
  life();
  if (lane_ != InputOrder::Lane::keys || by_count_) return;  // a marker from a fence that already ended
  const std::uint64_t fence = fence_;
  stop_fence();
  order_.passed(fence);
}

void ViewInput::gone() {
  stop_fence();
  order_.page_gone();
}

void ViewInput::stop_fence() {
  lane_ = InputOrder::Lane::none;
  ++call_;  // an answer still on its way is ignored
  if (read_timer_ != 0) g_source_remove(read_timer_);
  read_timer_ = 0;
}

}  // namespace tallowind::platform
