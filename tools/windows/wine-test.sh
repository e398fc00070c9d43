#!/usr/bin/env bash
# Runs a cross-built Qt test under Wine and shows its results. Under Wine a
# Qt test's own output to a pipe never arrives, so the results go to a file
# that is shown afterwards; the exit status is the test's.
#   wine-test.sh PREFIX TEST.exe [ARGS...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$1 exe=$2
shift 2
results=$(mktemp --suffix=.txt)
"$here/wine-run.sh" "$prefix" "$exe" "$@" -o "Z:$results,txt"
status=$?
cat "$results"
rm -f "$results"
exit $status
