/*
 * Shares the GTK main loop between threads: on_main_thread fixes the loop's thread on its first
 * call, and post_to_main hands work to the default main context.
 */
#include "platform/gtk/main_loop.h"

#include <glib.h>

#include <thread>
#include <utility>

namespace tallowind::platform {

bool on_main_thread() {
  // The static is set once, by the first caller, so that first call has to come from the main
  // loop's thread.
  static const std::thread::id main_id = std::this_thread::get_id();
  return std::this_thread::get_id() == main_id;
}

void post_to_main(std::function<void()> work) {
  auto* heap = new std::function<void()>(std::move(work));
  // With the default context, GLib runs the work at once when the caller already owns it;
  // otherwise the work is queued. The destroy notify frees the copy either way.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace tallowind::platform
