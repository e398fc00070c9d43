#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, in the given prefix, with
# the Qt kit's DLLs on the path for programs not yet deployed with their own.
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kit-env.sh"
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="Z:$PESADES_KIT/bin"
export QT_PLUGIN_PATH="Z:$PESADES_KIT/plugins"
# Qt sends test and debug output to the debugger unless told that a console is there.
export QT_FORCE_STDERR_LOGGING=1
exec wine "$@"
