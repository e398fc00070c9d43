#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $BUILD_DIR), two
# jobs at a time unless $PESADES_BUILD_JOBS says otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel "${PESADES_BUILD_JOBS:-2}"
