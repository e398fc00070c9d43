#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, in the given prefix, with
# the Qt kit's DLLs on the path for programs not yet deployed with their own.
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kit-env.sh"
export WINEPREFIX=$1
shift
# The machine's own serial devices, which Wine numbers after the tests' ports
# (COM17 on), stay out of the port search: under Wine opening one may wait
# for a carrier that never comes. COM1 to COM16 are tried all the same.
if [[ -z ${PESADES_SYSTEM_PORTS:-} ]]; then
  none=$(realpath -m "$WINEPREFIX")/no-system-ports.json
  [[ -f $none ]] || printf '[]\n' >"$none"
  export PESADES_SYSTEM_PORTS="Z:$none"
fi
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="Z:$PESADES_KIT/bin"
export QT_PLUGIN_PATH="Z:$PESADES_KIT/plugins"
# Qt sends test and debug output to the debugger unless told that a console is there.
export QT_FORCE_STDERR_LOGGING=1
exec wine "$@"
