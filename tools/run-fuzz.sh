#!/bin/sh
# Builds the fuzz targets (INI files, the Telnet codec) with clang's
# libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer) and runs each
# on its seed corpus for SECONDS.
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
for target in ini telnet; do
    seeds=$source_dir/corpus
    [ "$target" = ini ] || seeds=$source_dir/corpus-$target
    mkdir -p "$build/corpus-$target" "$build/artifacts"
    UBSAN_OPTIONS=print_stacktrace=1 "$build/fuzz_$target" \
        -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/" \
        "$build/corpus-$target" "$seeds"
done
