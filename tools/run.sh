#!/usr/bin/env bash
# Sets up, builds and starts the program talking to the bundled simulated
# indicator, mapped as COM1. The mapping goes away when the program ends.
#   tools/run.sh            the window, with the simulated indicator on COM1
#   tools/run.sh --real     the window alone, for a real indicator (see README)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup-deps.sh" --run-only
"$root/tools/build.sh"
bin=${BUILD_DIR:-$root/build}/bin

if [[ "${1:-}" == "--real" ]]; then
  exec "$bin/pesades"
fi

mkdir -p "$bin/ports"
link="$bin/ports/COM1"
"$bin/simind" --link "$link" --records 250 --baud 115200 2>/dev/null &
sim=$!
cleanup() {
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  rm -f "$link"
}
trap cleanup EXIT INT TERM
for _ in $(seq 50); do [[ -L "$link" ]] && break; sleep 0.1; done
"$bin/pesades"
