#!/usr/bin/env bash
# Builds Tallowind and starts it: the desktop window (GTK 3 with a WebKitGTK web view) showing the
# interface built into the executable. Needs a graphical session (an X11 or Wayland display).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWIND_TESTS=OFF -DTALLOWIND_WINDOW_PROBE=OFF >/dev/null
cmake --build build
exec ./build/tallowind
