#!/usr/bin/env bash
# Sets up, builds and runs every test. Window tests use Qt's offscreen
# platform; the end-to-end tests start their own X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup-deps.sh"
"$root/tools/build.sh"
build=${BUILD_DIR:-$root/build}
ctest --test-dir "$build" --output-on-failure --parallel 2 --timeout 300
