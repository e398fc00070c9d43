#!/usr/bin/env bash
# Packages the Windows build: dist/pesades-<version>-win64.zip (runs from any
# folder the user may write) and dist/pesades-<version>-win64-setup.exe (a
# per-user installer). Builds first when needed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${WIN_BUILD_DIR:-$root/build-win}
dist=$root/dist
[[ -f $build/bin/pesades.exe ]] || "$here/build.sh"

version=$(sed -n 's/^project(pesades VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=pesades-$version-win64
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage" "$dist"
cp "$build/bin/pesades.exe" "$build/bin/pesades-cli.exe" "$root/assets/LANGUAGE_ESP.dat" \
  "$root/assets/LANGUAGE_ENG.dat" "$stage/"
x86_64-w64-mingw32-strip "$stage/pesades.exe" "$stage/pesades-cli.exe"
"$here/deploy.sh" "$stage"
# Symbols stay out of the package (the compiler runtime carries 20 MB of them).
find "$stage" -iname '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
cp "$root/packaging/windows/README.txt" "$root/packaging/windows/register-stations.cmd" \
  "$root/packaging/windows/stations-example.txt" "$stage/"
cp "$root/assets/app.ico" "$build/package/"
"$here/notices.sh" "$stage"

rm -f "$dist/$name.zip"
(cd "$build/package" && zip -qr9 "$dist/$name.zip" "$name")

# The uninstaller removes exactly the files installed.
files=$build/package/files.nsh
{
  (cd "$stage" && find . -type f | sed 's#^\./##' | sort) | while read -r f; do
    printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
  done
  (cd "$stage" && find . -mindepth 1 -type d | sed 's#^\./##' | sort -r) | while read -r d; do
    printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"
  done
} >"$files"
makensis -V2 -DVERSION="$version" -DSOURCE="$stage" -DFILES="$files" \
  -DOUTFILE="$dist/$name-setup.exe" "$root/packaging/windows/pesades.nsi"
echo "== $dist/$name.zip"
echo "== $dist/$name-setup.exe"
