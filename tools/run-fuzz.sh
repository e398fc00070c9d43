#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs one on its seed corpus: fuzz_ini (the
# settings file, seeds in tests/fuzz/corpus) or fuzz_newrecords (what
# --append-new adds, seeds in tests/fuzz/corpus-newrecords).
# Usage: tools/run-fuzz.sh BUILD_DIR [SECONDS [TARGET]]   (20 s, fuzz_ini)
# Exits non-zero when the build fails or the fuzzer finds a crash; the
# crashing input is left in BUILD_DIR/artifacts/.
set -eu

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
    echo "usage: $0 BUILD_DIR [SECONDS [fuzz_ini|fuzz_newrecords]]" >&2
    exit 2
fi
build=$1
seconds=${2:-20}
target=${3:-fuzz_ini}
case $target in
fuzz_ini) seeds=corpus ;;
fuzz_newrecords) seeds=corpus-newrecords ;;
*)
    echo "$0: no fuzz target $target" >&2
    exit 2
    ;;
esac
source_dir=$(cd "$(dirname "$0")/../tests/fuzz" && pwd)

generator=
if command -v ninja >/dev/null 2>&1; then
    generator="-G Ninja"
fi
# shellcheck disable=SC2086 # the generator is two words or none
cmake -S "$source_dir" -B "$build" $generator -DCMAKE_CXX_COMPILER=clang++
cmake --build "$build"

# New inputs go to the build folder; the seeds in the source tree stay as written.
mkdir -p "$build/$seeds" "$build/artifacts"
UBSAN_OPTIONS=print_stacktrace=1 "$build/$target" \
    -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/" \
    "$build/$seeds" "$source_dir/$seeds"
