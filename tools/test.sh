#!/usr/bin/env bash
# Sets up, builds and runs every test:
#   1. the build with warnings as errors, with gcc (everything) and with
#      clang (the program, that is src/), and the style of src/: a clang-format
#      difference or a clang-tidy finding fails (tools/check-style.sh);
#   2. the whole suite (CTest): unit, window (offscreen), drills, packaging,
#      and end-to-end tests in a real X server that they start themselves;
#   3. short runs of the fuzzers (the settings file, what --append-new adds);
#   4. the whole suite again, built with AddressSanitizer and
#      UndefinedBehaviorSanitizer;
#   5. the Windows program, cross-built, and its tests under Wine
#      (tools/windows/test.sh; the first run on a machine builds the Qt kit).
# Set PESADES_QUICK=1 to run steps 1 and 2 only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/tools/setup-deps.sh"

echo "== build, warnings as errors"
"$root/tools/build.sh" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake -S "$root" -B "$build-clang" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build-clang" --parallel "${PESADES_BUILD_JOBS:-2}" --target pesades

echo "== style of src/"
"$root/tools/check-style.sh" "$build"

echo "== the whole suite"
ctest --test-dir "$build" --output-on-failure --parallel 2 --timeout 300
[[ "${PESADES_QUICK:-0}" == 1 ]] && exit 0

echo "== fuzzers: the settings file, what --append-new adds, the Telnet codec"
"$root/tools/run-fuzz.sh" "$build-fuzz" "${PESADES_FUZZ_SECONDS:-30}"

echo "== the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer"
BUILD_DIR=$build-sanitize "$root/tools/build.sh" -DCMAKE_BUILD_TYPE=Debug -DPESADES_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0 \
  ctest --test-dir "$build-sanitize" --output-on-failure --parallel 2 --timeout 600

echo "== the Windows program under Wine"
BUILD_DIR=$build "$root/tools/windows/test.sh"
