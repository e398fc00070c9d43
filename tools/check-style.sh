#!/usr/bin/env bash
# Keeps the style of src/ as .clang-format and .clang-tidy describe it: any
# format difference or tidy finding fails. Needs a configured build folder
# for the compile commands (default build/).
#   tools/check-style.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
jobs=${PESADES_BUILD_JOBS:-2}
cd "$root"

mapfile -t sources < <(find src -name '*.cpp' -o -name '*.h' | sort)
echo "clang-format: ${#sources[@]} files of src/"
clang-format --dry-run --Werror "${sources[@]}"

# The files this system compiles: the other systems' own files are left to
# their builds.
mapfile -t units < <(python3 - "$build/compile_commands.json" "$root/src/" <<'PY'
import json, os, sys
commands, prefix = sys.argv[1], sys.argv[2]
seen = set()
for entry in json.load(open(commands)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(prefix) and path not in seen:
        seen.add(path)
        print(path)
PY
)
echo "clang-tidy: ${#units[@]} files of src/ with the headers they include"
# Findings go to standard output; the count of system-header warnings it
# leaves out, to standard error.
printf '%s\n' "${units[@]}" |
    xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet 2> >(grep -v 'warnings\? generated' >&2) || {
    echo "check-style: clang-tidy findings in src/ (see above)" >&2
    exit 1
}
echo "style of src/: clean"
