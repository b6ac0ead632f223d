#!/usr/bin/env bash
# The checks CI runs after the test suite: the whole suite under AddressSanitizer and UBSan,
# a sanitized render of the whole timeline at 320x240, one frame a second, the parallel-tracing
# and capture tests under ThreadSanitizer (in build-tsan/, only the targets they need), and a
# bounded libFuzzer run of each asset loader (30 s each). Any sanitizer report fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
started=$SECONDS
stage() { echo "== $1 (at $((SECONDS - started)) s)"; }

stage "test suite under AddressSanitizer and UBSan"
QUORVINAL_SANITIZE=1 bash "$root/scripts/test.sh"

stage "sanitized render of the whole timeline at 320x240, every 1000 ms"
frames="$(mktemp -d)"
trap 'rm -rf "$frames"' EXIT
times="$(seq -s, 0 1000 311000)"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1"
"$root/build-sanitize/tools/render/quorvinal-render" --timeline "$times" --width 320 --height 240 \
  --output "$frames/t%t.png" > "$frames/log.txt"
written=$(ls "$frames"/t*.png | wc -l)
echo "rendered $written timeline frames with no sanitizer report"
test "$written" -eq 312

stage "parallel tracing and capture tests under ThreadSanitizer"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVINAL_TSAN=ON \
  -DQUORVINAL_BENCH=OFF -DQUORVINAL_TESTS=ON > "$root/build-tsan.configure.log" 2>&1 \
  || { cat "$root/build-tsan.configure.log"; exit 1; }
cmake --build "$root/build-tsan" --target test_scenes test_capture -j"$(nproc)"
# tests/tsan.supp names the OpenGL driver's threads, which are not built with the sanitizer.
# The tracing tests that run workers (the identity of frames over worker counts at the small
# size only: the large one adds minutes and no other code path) and every capture test.
export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:halt_on_error=1:die_after_fork=0:second_deadlock_stack=1"
"$root/build-tsan/tests/test_scenes" --gtest_brief=1 \
  --gtest_filter='ParallelTraceTest.*:TracePoolTest.*:AllScenes/ThreadCountIdentity.*161x119:AllScenes/ComposedBands.*'
"$root/build-tsan/tests/test_capture" --gtest_brief=1
unset TSAN_OPTIONS

stage "bounded fuzz run of each asset loader"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVINAL_FUZZ=ON -DQUORVINAL_BENCH=OFF -DQUORVINAL_TESTS=ON > "$root/build-fuzz.configure.log" 2>&1 \
  || { cat "$root/build-fuzz.configure.log"; exit 1; }
cmake --build "$root/build-fuzz" --target fuzz_tga fuzz_path -j"$(nproc)"
ctest --test-dir "$root/build-fuzz" -L fuzz --output-on-failure

stage "done"
