#!/bin/sh
# Builds the INI fuzz target with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it on the seed corpus.
# Usage: tools/run-fuzz.sh BUILD_DIR [SECONDS]   (SECONDS defaults to 20)
# Exits non-zero when the build fails or the fuzzer finds a crash; the
# crashing input is left in BUILD_DIR/artifacts/.
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD_DIR [SECONDS]" >&2
    exit 2
fi
build=$1
seconds=${2:-20}
source_dir=$(cd "$(dirname "$0")/../tests/fuzz" && pwd)

generator=
if command -v ninja >/dev/null 2>&1; then
    generator="-G Ninja"
fi
# shellcheck disable=SC2086 # the generator is two words or none
cmake -S "$source_dir" -B "$build" $generator -DCMAKE_CXX_COMPILER=clang++
cmake --build "$build"

# New inputs go to the build folder; the seeds in the source tree stay as written.
mkdir -p "$build/corpus" "$build/artifacts"
UBSAN_OPTIONS=print_stacktrace=1 "$build/fuzz_ini" \
    -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/" \
    "$build/corpus" "$source_dir/corpus"
