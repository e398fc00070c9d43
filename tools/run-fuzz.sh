#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each on its seed corpus for SECONDS:
# fuzz_ini (the settings file, seeds in tests/fuzz/corpus), fuzz_newrecords
# (what --append-new adds, tests/fuzz/corpus-newrecords) and fuzz_telnet (the
# Telnet codec of network ports, tests/fuzz/corpus-telnet); TARGET runs one.
# Usage: tools/run-fuzz.sh BUILD_DIR [SECONDS [TARGET]]   (20 s, every target)
# Exits non-zero when the build fails or a fuzzer finds a crash; the
# crashing input is left in BUILD_DIR/artifacts/.
set -eu

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
    echo "usage: $0 BUILD_DIR [SECONDS [fuzz_ini|fuzz_newrecords|fuzz_telnet]]" >&2
    exit 2
fi
build=$1
seconds=${2:-20}
targets=${3:-fuzz_ini fuzz_newrecords fuzz_telnet}
source_dir=$(cd "$(dirname "$0")/../tests/fuzz" && pwd)

for target in $targets; do
    case $target in
    fuzz_ini | fuzz_newrecords | fuzz_telnet) ;;
    *)
        echo "$0: no fuzz target $target" >&2
        exit 2
        ;;
    esac
done

generator=
if command -v ninja >/dev/null 2>&1; then
    generator="-G Ninja"
fi
# shellcheck disable=SC2086 # the generator is two words or none
cmake -S "$source_dir" -B "$build" $generator -DCMAKE_CXX_COMPILER=clang++
cmake --build "$build"

# New inputs go to the build folder; the seeds in the source tree stay as written.
for target in $targets; do
    case $target in
    fuzz_ini) seeds=corpus ;;
    *) seeds=corpus-${target#fuzz_} ;;
    esac
    mkdir -p "$build/$seeds" "$build/artifacts"
    UBSAN_OPTIONS=print_stacktrace=1 "$build/$target" \
        -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/" \
        "$build/$seeds" "$source_dir/$seeds"
done
