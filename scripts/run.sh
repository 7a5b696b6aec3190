#!/usr/bin/env bash
# Builds Tallowind and starts it. Until the desktop window lands, this starts the test host, which
# serves the same interface and core to a browser; open the printed address.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWIND_TESTS=OFF >/dev/null
cmake --build build
echo "Open the login address below in a browser (url + __login/ + token). Ctrl+C stops it."
exec ./build/tallowind-testhost
