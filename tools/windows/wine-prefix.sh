#!/usr/bin/env bash
# Prepares a Wine prefix for the tests: created once, 64-bit, quiet, with
# COMn for each given n mapped to PORTS_DIR/COMn. The simulated indicators
# make their pseudo-terminals appear there; the mapping itself never changes,
# so the wineserver need not restart between tests.
#   wine-prefix.sh PREFIX PORTS_DIR N...
set -euo pipefail
prefix=$(realpath -m "$1") ports=$(realpath -m "$2")
shift 2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$ports"
wanted=$(printf '%s\n' "$@" | sort -n | tr '\n' ' ')
stamp=$prefix/.pesades-ports
if [[ -f $stamp && $(cat "$stamp") == "$ports $wanted" ]]; then
  exit 0
fi
echo "== preparing the Wine prefix $prefix"
wineboot -i >/dev/null 2>&1 || true
reg=$(mktemp --suffix=.reg)
{
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
  for n in "$@"; do printf '"COM%s"="%s"\r\n' "$n" "$ports/COM$n"; done
} >"$reg"
wine regedit /S "Z:$reg" >/dev/null 2>&1
rm -f "$reg"
# The ports are read when the wineserver starts.
wineserver -k || true
wineserver -w || true
echo "$ports $wanted" >"$stamp"
