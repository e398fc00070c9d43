#!/usr/bin/env bash
# The Windows program under Wine: builds the Qt kit (once per machine), the
# program and its tests, then runs
#   1. the cross-built tests (settings, language, window structure, and the
#      link against simulated indicators on COM ports mapped to ptys);
#   2. the zip's contents: licences and notices, README.txt, the manifest and
#      version resource of both executables;
#   3. the real pesades.exe from the zip in a private X display, clicked and
#      typed at, and the installer: installed silently, started, uninstalled.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${WIN_BUILD_DIR:-$root/build-win}
linux_build=${BUILD_DIR:-$root/build}

"$here/build.sh"
# COM1 to COM16 all lead into the ports folder, so that the machine's own
# serial devices (which Wine would give the first free numbers, and whose
# opening may wait for a carrier) stay out of the tests; see tests/wine/.
"$here/wine-prefix.sh" "$build/wineprefix" "$build/wine-ports" $(seq 1 16)

echo "== Windows tests under Wine"
# Wine needs a display for any window, even an invisible one.
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  ctest --test-dir "$build" --output-on-failure --parallel 2 --timeout 300

echo "== Windows packages"
"$here/package.sh"
python3 "$root/tests/wine/check_package.py" "$root/dist"

echo "== the Windows program from its packages under Wine, end to end"
PESADES_WINEPREFIX=$build/wineprefix python3 "$root/tests/wine/e2e_wine.py" "$build/wine-run" "$root/dist" \
  "$build/wine-ports" "$linux_build/bin/simind" "$build/wine-artifacts"
