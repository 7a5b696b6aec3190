#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a while.
#   scripts/fuzz.sh [seconds per target] [target ...]
# Targets: call_body, url_guard, utf8_text, rtf_text, scrivx_reader (default: all). Each starts from a copy of its checked-in
# corpus (tests/fuzz/corpus/<target>); new inputs go to build-fuzz/corpus/<target>, crashing ones to
# build-fuzz/artifacts/<target>. Add a crashing input to the checked-in corpus once it is fixed: the
# core tests replay that corpus. FUZZ_JOBS (default 1) sets the parallel jobs per target.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(call_body url_guard utf8_text rtf_text scrivx_reader)
jobs="${FUZZ_JOBS:-1}"
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTALLOWIND_FUZZ=ON -DTALLOWIND_TESTS=OFF -DTALLOWIND_BENCH=OFF >/dev/null || exit 1
cmake --build "$build" -j 4 --target "${targets[@]/#/fuzz_}" || exit 1

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  cp -n "$root/tests/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null || true
  echo "== fuzz_$target for ${seconds}s"
  parallel=()
  [ "$jobs" -le 1 ] || parallel=(-jobs="$jobs" -workers="$jobs")
  (cd "$build" && "./fuzz_$target" -max_total_time="$seconds" "${parallel[@]}" -max_len=65536 -timeout=20 \
    -rss_limit_mb=4096 -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus") >"$build/fuzz_$target.log" 2>&1
  rc=$?
  tail -n 15 "$build/fuzz_$target.log"
  if [ $rc -ne 0 ]; then
    echo "fuzz_$target found a failure (exit $rc): see $build/fuzz_$target.log and $artifacts"
    status=1
  fi
done
exit $status
