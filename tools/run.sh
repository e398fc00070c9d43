#!/usr/bin/env bash
# Sets up, builds and starts the program talking to the bundled simulated
# indicator, mapped as COM1. The mapping goes away when the program ends.
#   tools/run.sh            the window, with the simulated indicator on COM1
#   tools/run.sh --real     the window alone, for a real indicator (see README)
# Only the program and the simulator are built, not the tests. The program
# runs in build/run/, so that the records it saves by default (in the folder
# it was started from) stay out of the clone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/tools/setup-deps.sh" --run-only
targets=(pesades)
[[ "${1:-}" == "--real" ]] || targets+=(simind)
mkdir -p "$build"
# The build speaks only when it fails.
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" --parallel "${PESADES_BUILD_JOBS:-2}" --target "${targets[@]}"; } >"$build/run-build.log" 2>&1; then
  cat "$build/run-build.log" >&2
  exit 1
fi
bin=$build/bin
mkdir -p "$build/run"
cd "$build/run"

if [[ "${1:-}" == "--real" ]]; then
  echo "Starting the program for a real indicator; records are saved in $PWD by default."
  exec "$bin/pesades"
fi

mkdir -p "$bin/ports"
link="$bin/ports/COM1"
"$bin/simind" --link "$link" --records 250 --baud 115200 >/dev/null 2>&1 &
sim=$!
cleanup() {
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  rm -f "$link"
}
trap cleanup EXIT INT TERM
for _ in $(seq 50); do [[ -L "$link" ]] && break; sleep 0.1; done
echo "Started the program with a simulated indicator on COM1 (250 records); records are saved in $PWD by default."
"$bin/pesades"
