#!/usr/bin/env bash
# Installs what building and testing Tallowind needs on Debian 12: the Debian packages (with sudo
# when not root) and the interface's npm packages. Does nothing that is already done.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
  cmake ninja-build g++ pkg-config git
  libsqlite3-dev nlohmann-json3-dev libbrotli-dev libsodium-dev libcpp-httplib-dev libgtest-dev libbenchmark-dev
  libcurl4-openssl-dev libminizip-dev libxml2-dev libgtk-3-dev libwebkit2gtk-4.1-dev
  chromium chromium-headless-shell xvfb xauth xdotool openbox sqlite3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then missing+=(nodejs npm); fi
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The interface's tools need Node.js 20.19 or newer.
node -e 'const [a,b]=process.versions.node.split(".").map(Number); if (a<20||(a===20&&b<19)) { console.error("Node.js 20.19 or newer is needed, found "+process.versions.node); process.exit(1) }'

cd "$root/ui"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
