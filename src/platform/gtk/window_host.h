#pragma once
// The desktop window on Linux: a GTK 3 window "main" with the menu bar and one WebKitGTK web view
// showing the embedded interface from our own origin, tallowind://localhost/. The page's calls
// arrive at the scheme handler as POST /__ipc/<name>; events and channel messages go back through
// the page's dispatcher.

namespace tallowind::platform {

// Builds and runs the application; returns the exit code of the exit request. Fatal start and
// set-up failures print their text, show it when a display exists, and end the process with 101.
// Reads neither the command line nor the environment (GLib reads XDG_DATA_HOME for the data folder).
int start_application();

}  // namespace tallowind::platform
