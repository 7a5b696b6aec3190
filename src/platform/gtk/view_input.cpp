#include "platform/gtk/view_input.h"

#include <gdk/gdkkeysyms.h>

#include <utility>

#include "platform/gtk/probe.h"

namespace tallowind::platform {

// The marker is a key press the page sees as key "Unidentified", code "Unidentified", key code 0
// (F35, which no keyboard sends, without a hardware key code). The page's first listener takes it
// out of the event's way and answers for it; every other key it counts as progress.
const char* const kInputOrderScript = R"js((() => {
  if (location.origin !== 'tallowind://localhost') return;
  let marker = null;
  let turn = 0;
  let waiting = [];
  const answer = (what) => {
    if (waiting.length === 0) return;
    const w = waiting;
    waiting = [];
    for (const resolve of w) resolve(what);
  };
  const isMarker = (e) => e.key === 'Unidentified' && e.code === 'Unidentified' && e.keyCode === 0;
  const seen = (e) => {
    if (isMarker(e)) {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (e.type === 'keydown' && marker) marker.handled = true;
    }
    answer(marker && marker.handled ? 'handled' : 'progress');
  };
  addEventListener('keydown', seen, true);
  addEventListener('keyup', seen, true);
  Object.defineProperty(window, '__tallowindKeys', { value: Object.freeze({
    arm() { answer('gone'); turn += 1; marker = { token: String(turn), handled: false }; return marker.token; },
    wait(token) {
      if (!marker || marker.token !== token) return 'gone';
      if (marker.handled) return 'handled';
      return new Promise((resolve) => waiting.push(resolve));
    },
  }) });
})();)js";

namespace {

// How long a fence waits without a word from the page (a key handled, the marker reached) before
// the held work goes ahead: long enough for one slow key, short enough that a hung page still
// lets the window close within a few seconds.
constexpr guint kStallMs = 2000;
constexpr guint kMarkerKeyval = GDK_KEY_F35;

constexpr const char* kArmFunction = "return window.__tallowindKeys ? window.__tallowindKeys.arm() : null;";
constexpr const char* kWaitFunction = "return window.__tallowindKeys ? window.__tallowindKeys.wait(token) : 'gone';";

bool is_marker(const GdkEvent* event) { return event->key.keyval == kMarkerKeyval && event->key.hardware_keycode == 0; }

struct PageCall {
  ViewInput* self;
  std::uint64_t fence;
  bool arming;
};

}  // namespace

ViewInput::ViewInput(WebKitWebView* view)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))), cancellable_(g_cancellable_new()) {
  g_signal_connect(view_, "event", G_CALLBACK(+[](GtkWidget*, GdkEvent* event, gpointer self) -> gboolean {
                     return static_cast<ViewInput*>(self)->on_event(event);
                   }),
                   this);
}

ViewInput::~ViewInput() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  stop_watch();
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

gboolean ViewInput::on_event(GdkEvent* event) {
  switch (gdk_event_get_event_type(event)) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      // Keys are never held: each goes into the view's own queue in the order typed.
      if (!is_marker(event)) order_.key_sent();
      return FALSE;
    case GDK_BUTTON_PRESS:
    case GDK_TOUCH_BEGIN:
      // A press may move the caret or the focus, or start a command: it waits for the keys before it.
      if (replaying_ || !(order_.holding() || order_.keys_may_wait())) return FALSE;
      hold(event);
      return TRUE;
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
      // The plain press before it is held and replayed; the view counts the clicks from the presses'
      // times itself, so replaying this one as well would make a double click a triple one.
      if (replaying_ || !order_.holding()) return FALSE;
      return TRUE;
    case GDK_BUTTON_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
      // Behind a held press the rest of the pointer's input keeps its place.
      if (replaying_ || !order_.holding()) return FALSE;
      hold(event);
      return TRUE;
    default:
      return FALSE;
  }
}

void ViewInput::hold(GdkEvent* event) {
  std::shared_ptr<GdkEvent> copy(gdk_event_copy(event), gdk_event_free);
  order_.after_keys([this, copy] {
    replaying_ = true;
    gtk_widget_event(GTK_WIDGET(view_), copy.get());
    replaying_ = false;
  });
}

void ViewInput::send_marker(std::uint64_t fence) {
  watch(fence);
  call_page(kArmFunction, nullptr, fence, true);
}

void ViewInput::ask(std::uint64_t fence) {
  watch(fence);
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&args, "{sv}", "token", g_variant_new_string(token_.c_str()));
  call_page(kWaitFunction, g_variant_builder_end(&args), fence, false);
}

void ViewInput::call_page(const char* function, GVariant* args, std::uint64_t fence, bool arming) {
  webkit_web_view_call_async_javascript_function(
      view_, function, -1, args, nullptr, nullptr, cancellable_,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<PageCall> call(static_cast<PageCall*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error) g_error_free(error);
        if (!cancelled) call->self->page_answered(call->fence, value, call->arming);
        if (value) g_object_unref(value);
      },
      new PageCall{this, fence, arming});
}

void ViewInput::page_answered(std::uint64_t fence, JSCValue* value, bool arming) {
  if (fence != watched_) return;  // the fence already ended without this answer
  const bool text = value != nullptr && jsc_value_is_string(value);
  gchar* answer = text ? jsc_value_to_string(value) : nullptr;
  const std::string said = answer ? answer : "";
  g_free(answer);
  if (arming) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view_));
    if (said.empty() || window == nullptr) {
      stop_watch();
      order_.answered(fence, InputOrder::Answer::gone);
      return;
    }
    token_ = said;
    put_marker(window);
    ask(fence);
    return;
  }
  stop_watch();
  const InputOrder::Answer kind = said == "handled"    ? InputOrder::Answer::handled
                                  : said == "progress" ? InputOrder::Answer::progress
                                                       : InputOrder::Answer::gone;
  order_.answered(fence, kind);
}

// The marker goes through the view's own key handling, so it queues behind the keys waiting there.
void ViewInput::put_marker(GdkWindow* window) {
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

void ViewInput::watch(std::uint64_t fence) {
  stop_watch();
  watched_ = fence;
  stall_timer_ = g_timeout_add(
      probe::key_wait_ms().value_or(kStallMs),
      [](gpointer data) -> gboolean {
        auto* self = static_cast<ViewInput*>(data);
        const std::uint64_t fence = self->watched_;
        self->stall_timer_ = 0;
        self->watched_ = 0;
        probe::keys_stalled();
        self->order_.stalled(fence);
        return G_SOURCE_REMOVE;
      },
      this);
}

void ViewInput::stop_watch() {
  if (stall_timer_ != 0) g_source_remove(stall_timer_);
  stall_timer_ = 0;
  watched_ = 0;
}

}  // namespace tallowind::platform
