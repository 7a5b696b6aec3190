// tallowind: the desktop application.

#include "platform/gtk/window_host.h"

int main() { return tallowind::platform::start_application(); }
