#!/usr/bin/env bash
# Cross-builds the Windows program and its Wine tests into build-win/ (or
# $WIN_BUILD_DIR), building the Qt kit first if this machine has none yet.
# The Wine link tests use the simulated indicator of the Linux build, so the
# Linux build ($BUILD_DIR, default build/) is made first when it is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/kit-env.sh"
build=${WIN_BUILD_DIR:-$root/build-win}
linux_build=${BUILD_DIR:-$root/build}

"$here/setup-deps.sh"
"$here/build-kit.sh"
[[ -x $linux_build/bin/simind ]] || BUILD_DIR=$linux_build "$root/tools/build.sh"

mkdir -p "$build"
prefix=$build/wineprefix
cat >"$build/wine-run" <<WRAP
#!/usr/bin/env bash
# Runs a program of this build under Wine, in this build's prefix.
exec "$here/wine-run.sh" "$prefix" "\$@"
WRAP
cat >"$build/wine-test" <<WRAP
#!/usr/bin/env bash
# Runs a Qt test of this build under Wine, in this build's prefix.
exec "$here/wine-test.sh" "$prefix" "\$@"
WRAP
chmod +x "$build/wine-run" "$build/wine-test"

# A build configured with another kit keeps that kit's paths in its cache.
if [[ -f $build/CMakeCache.txt ]] && ! grep -q "^CMAKE_TOOLCHAIN_FILE:.*=$PESADES_KIT/" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PESADES_KIT/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$build/wine-test" \
  -DPESADES_WINE_RUN="$build/wine-test" \
  -DPESADES_WINE_PORTS="$build/wine-ports" \
  -DPESADES_SIMIND="$linux_build/bin/simind" >/dev/null
cmake --build "$build" --parallel

# The program and the tests find their DLLs and plugins beside them, as on
# a Windows machine.
"$here/deploy.sh" "$build/bin" --with-tests
