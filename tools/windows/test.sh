#!/usr/bin/env bash
# The Windows program under Wine: builds the Qt kit (once per machine), the
# program and its tests, then runs
#   1. the cross-built tests (settings, language, window structure, and the
#      link against simulated indicators on COM ports mapped to ptys);
#   2. the real pesades.exe from the zip in a private X display, clicked and
#      typed at, and the installer: installed silently, started, uninstalled.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${WIN_BUILD_DIR:-$root/build-win}
linux_build=${BUILD_DIR:-$root/build}

"$here/build.sh"
# The COM ports the Wine tests use; see tests/wine/.
"$here/wine-prefix.sh" "$build/wineprefix" "$build/wine-ports" 3 4 5 6 8 9

echo "== Windows tests under Wine"
ctest --test-dir "$build" --output-on-failure --parallel 2 --timeout 300

echo "== Windows packages"
"$here/package.sh"

echo "== the Windows program from its packages under Wine, end to end"
PESADES_WINEPREFIX=$build/wineprefix python3 "$root/tests/wine/e2e_wine.py" "$build/wine-run" "$root/dist" \
  "$build/wine-ports" "$linux_build/bin/simind" "$build/wine-artifacts"
