#pragma once
// The GTK main loop as the window's parts share it: which thread runs it, and handing work to it.

#include <functional>

namespace tallowind::platform {

// Whether the caller runs on the main loop's thread; the first call names that thread.
bool on_main_thread();

// Runs `work` on the GTK main loop.
void post_to_main(std::function<void()> work);

}  // namespace tallowind::platform
