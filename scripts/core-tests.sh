#!/usr/bin/env bash
# Runs the core's tests from a build folder: the test binary in shards side by side, then the ctest
# checks that are not Google tests (the source layering). A shard is one process running every n-th
# test: a start of the sanitizer build costs over a second, which one process per test would pay
# 700 times. Prints each failing shard's output and ends with "core: N passed, N failed".
# Usage: scripts/core-tests.sh <build folder>
set -uo pipefail
build="$(cd "$1" && pwd)"
logs="$build/test-logs/core"
rm -rf "$logs"
mkdir -p "$logs"

jobs=$(nproc)
# Four shards per core keep the cores busy to the end although some tests run for a minute or two.
shards=$((jobs * 4))
export build logs shards
seq 0 $((shards - 1)) | xargs -P "$jobs" -I{} sh -c '
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX={} timeout -k 10 1800 "$build/tallowind_tests" \
    >"$logs/shard-{}.log" 2>&1
  echo $? >"$logs/shard-{}.rc"'

passed=0
failed=0
for ((i = 0; i < shards; i++)); do
  log="$logs/shard-$i.log"
  rc=$(cat "$logs/shard-$i.rc" 2>/dev/null || echo 1)
  p=$(grep -oE '^\[  PASSED  \] [0-9]+ test' "$log" | grep -oE '[0-9]+' || echo 0)
  f=$(grep -oE '^\[  FAILED  \] [0-9]+ test' "$log" | grep -oE '[0-9]+' || echo 0)
  # A shard that ended without its summary (a sanitizer's report, a crash, the time limit) counts
  # as one failure: the test it was running is the last "[ RUN      ]" line of its output.
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  passed=$((passed + p))
  failed=$((failed + f))
  if [ "$f" -ne 0 ]; then
    echo "== Shard $i of $shards failed (exit $rc): $log"
    cat "$log"
  fi
done

# The remaining ctest checks, each its own test.
if (cd "$build" && ctest --output-on-failure -LE gtest) >"$logs/ctest.log" 2>&1; then :; fi
cat "$logs/ctest.log"
line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$logs/ctest.log" | tail -1)
if [ -n "$line" ]; then
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  nfail=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + total - nfail))
  failed=$((failed + nfail))
else
  failed=$((failed + 1))
fi

echo "core: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
