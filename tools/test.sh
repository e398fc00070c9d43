#!/usr/bin/env bash
# Sets up, builds and runs every test:
#   1. the whole suite (CTest): unit, window (offscreen), drills, packaging,
#      and end-to-end tests in a real X server that they start themselves;
#   2. a short run of the settings file fuzzer;
#   3. the whole suite again, built with AddressSanitizer and
#      UndefinedBehaviorSanitizer;
#   4. the Windows program, cross-built, and its tests under Wine
#      (tools/windows/test.sh; the first run on a machine builds the Qt kit).
# Set PESADES_QUICK=1 to run step 1 only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/tools/setup-deps.sh"

echo "== the whole suite"
"$root/tools/build.sh"
ctest --test-dir "$build" --output-on-failure --parallel 2 --timeout 300
[[ "${PESADES_QUICK:-0}" == 1 ]] && exit 0

echo "== settings file fuzzer"
"$root/tools/run-fuzz.sh" "$build-fuzz" "${PESADES_FUZZ_SECONDS:-30}"

echo "== the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer"
BUILD_DIR=$build-sanitize "$root/tools/build.sh" -DCMAKE_BUILD_TYPE=Debug -DPESADES_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0 \
  ctest --test-dir "$build-sanitize" --output-on-failure --parallel 2 --timeout 600

echo "== the Windows program under Wine"
BUILD_DIR=$build "$root/tools/windows/test.sh"
