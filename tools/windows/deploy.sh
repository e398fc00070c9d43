#!/usr/bin/env bash
# Puts beside the Windows program everything it loads that Windows does not
# have: Qt's DLLs and plugins, the compiler's runtime. Then checks that every
# DLL any file there imports is either in the folder or part of Windows.
#   deploy.sh FOLDER [--with-tests]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/kit-env.sh"
dest=$1
with_tests=${2:-}
gxx=x86_64-w64-mingw32-g++-posix
objdump=x86_64-w64-mingw32-objdump

qt_dlls=(Qt6Core Qt6Gui Qt6Widgets Qt6Network Qt6SerialPort)
plugins=(platforms/qwindows styles/qwindowsvistastyle)
if [[ $with_tests == --with-tests ]]; then
  qt_dlls+=(Qt6Test)
  plugins+=(platforms/qoffscreen)
fi

mkdir -p "$dest"
for dll in "${qt_dlls[@]}"; do
  cp -u "$PESADES_KIT/bin/$dll.dll" "$dest/"
done
for plugin in "${plugins[@]}"; do
  mkdir -p "$dest/$(dirname "$plugin")"
  cp -u "$PESADES_KIT/plugins/$plugin.dll" "$dest/$plugin.dll"
done
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  cp -u "$(readlink -f "$($gxx -print-file-name=$dll)")" "$dest/$dll"
done
# Qt's own texts (dialog buttons, file dialog) in the program's languages.
mkdir -p "$dest/translations"
for qm in /usr/share/qt6/translations/{qtbase,qtserialport}_es.qm; do
  [[ -f $qm ]] && cp -u "$qm" "$dest/translations/"
done

# DLLs that every Windows has (and that Wine provides as its own).
system_dlls=(advapi32.dll authz.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll d2d1.dll d3d11.dll
 d3d9.dll dwmapi.dll dwrite.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll mpr.dll netapi32.dll
 ole32.dll oleaut32.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll user32.dll userenv.dll uxtheme.dll
 version.dll winmm.dll ws2_32.dll wtsapi32.dll cfgmgr32.dll ntdll.dll dnsapi.dll iphlpapi.dll secur32.dll
 winhttp.dll)
system=" ${system_dlls[*]} "
status=0
while IFS= read -r -d '' file; do
  while read -r name; do
    lower=${name,,}
    [[ $system == *" $lower "* || $lower == api-ms-win-* ]] && continue
    # Imported names are matched without letter case, as Windows does.
    [[ -n $(find "$dest" -maxdepth 1 -iname "$name" -print -quit) ]] && continue
    echo "deploy: ${file#"$dest"/} needs $name, which is neither beside it nor part of Windows" >&2
    status=1
  done < <($objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$dest" \( -iname '*.exe' -o -iname '*.dll' \) -print0)
exit $status
