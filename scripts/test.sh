#!/usr/bin/env bash
# Builds everything and runs every test: the core under AddressSanitizer and UBSan and again as the
# writers' Release build compiles it, the interface's lint (one item) and unit tests, the browser
# tests against the test host in headless Chromium, and the smoke test of the desktop window under a
# virtual display (Xvfb with openbox). Ends with one line "N passed, N failed" over all suites.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh || exit 1

build="$root/build-test"
# The test build's window checks for updates at a closed loopback port, never at our real service;
# browser tests give the test host a fake update service of their own.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALLOWIND_SANITIZE=ON -DTALLOWIND_WINDOW_PROBE=ON \
  -DTALLOWIND_UPDATER_ENDPOINT=https://127.0.0.1:9/api/desktop/update >/dev/null || exit 1
cmake --build "$build" || exit 1

passed=0
failed=0
status=0
logs="$build/test-logs"
mkdir -p "$logs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Runs the core tests of a build folder into a log and adds up their "core: N passed, N failed".
core_tests() {
  local folder="$1" log="$2" line
  bash scripts/core-tests.sh "$folder" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  line=$(grep -E '^core: [0-9]+ passed, [0-9]+ failed' "$log" | tail -1)
  if [ -n "$line" ]; then
    passed=$((passed + $(sed -E 's/core: ([0-9]+) passed.*/\1/' <<<"$line")))
    failed=$((failed + $(sed -E 's/.*passed, ([0-9]+) failed/\1/' <<<"$line")))
  else
    status=1
  fi
}

echo "== Core tests"
core_tests "$build" "$logs/core.log"

echo "== Core tests (Release)"
# The same tests optimised as the writers' build compiles the core (scripts/run.sh): a fault the
# sanitizers cannot see, such as a read of freed memory inside the system's SQLite, can show here.
# Only the test binary is built; it embeds the interface the build above made.
release="$root/build-test-release"
if cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWIND_WINDOW_PROBE=OFF -DTALLOWIND_BUILD_UI=OFF \
  -DTALLOWIND_UPDATER_ENDPOINT=https://127.0.0.1:9/api/desktop/update >/dev/null &&
  cmake --build "$release" --target tallowind_tests; then
  core_tests "$release" "$logs/core-release.log"
else
  echo "The Release build of the core tests failed"
  failed=$((failed + 1)); status=1
fi

echo "== Interface lint"
# One item: the lint over the whole interface, including its import boundaries.
if (cd ui && npx eslint .) 2>&1 | tee "$logs/lint.log"; then  # pipefail: the lint's own status
  passed=$((passed + 1))
else
  failed=$((failed + 1)); status=1
fi

echo "== Interface tests"
(cd ui && npx vitest run) 2>&1 | tee "$logs/ui.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
line=$(sed -E 's/\x1b\[[0-9;]*m//g' "$logs/ui.log" | grep -E '^ +Tests ' | tail -1)
p=$(grep -oE '[0-9]+ passed' <<<"$line" | grep -oE '[0-9]+' || echo 0)
f=$(grep -oE '[0-9]+ failed' <<<"$line" | grep -oE '[0-9]+' || echo 0)
[ -n "$line" ] || status=1
passed=$((passed + p)); failed=$((failed + f))

echo "== Browser tests and the window smoke test"
export TALLOWIND_TESTHOST="$build/tallowind-testhost"
export TALLOWIND_WINDOW="$build/tallowind"
export TALLOWIND_SCREENSHOTS="$logs"
(cd ui && npm run --silent test:browser) 2>&1 | tee "$logs/browser.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
p=$(grep -E '^# pass ' "$logs/browser.log" | tail -1 | grep -oE '[0-9]+' || echo 0)
f=$(grep -E '^# fail ' "$logs/browser.log" | tail -1 | grep -oE '[0-9]+' || echo 0)
passed=$((passed + p)); failed=$((failed + f))

[ "$failed" -eq 0 ] || status=1
echo "$passed passed, $failed failed"
exit $status
