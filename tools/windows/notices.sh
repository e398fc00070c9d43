#!/usr/bin/env bash
# Puts into a Windows program folder our licence and the notices of what the
# folder redistributes (Qt, the GCC runtime, winpthreads), with the texts of
# their licences as Debian installs them, and says where their sources are.
# Windows text files: CR LF line ends.
#   notices.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dest=$1
licenses=$dest/licenses

crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
# The Debian source package a binary package was built from, with its version.
source_of() { dpkg-query -W -f='${source:Package} ${source:Version}' "$1"; }

gcc_runtime=gcc-mingw-w64-x86-64-posix-runtime
winpthreads=mingw-w64-x86-64-dev
for file in /usr/share/common-licenses/LGPL-3 /usr/share/common-licenses/GPL-3 \
  /usr/share/doc/libqt6core6/copyright /usr/share/doc/libqt6serialport6/copyright \
  /usr/share/doc/$gcc_runtime/copyright /usr/share/doc/$winpthreads/copyright; do
  [[ -f $file ]] || { echo "notices: $file is missing (tools/windows/setup-deps.sh installs it)" >&2; exit 1; }
done

mkdir -p "$licenses"
crlf "$root/LICENSE" "$dest/LICENSE.txt"
crlf /usr/share/common-licenses/LGPL-3 "$licenses/LGPL-3.0.txt"
crlf /usr/share/common-licenses/GPL-3 "$licenses/GPL-3.0.txt"
crlf /usr/share/doc/libqt6core6/copyright "$licenses/Qt-copyright.txt"
crlf /usr/share/doc/libqt6serialport6/copyright "$licenses/QtSerialPort-copyright.txt"
crlf /usr/share/doc/$gcc_runtime/copyright "$licenses/GCC-runtime-copyright.txt"
crlf /usr/share/doc/$winpthreads/copyright "$licenses/mingw-w64-copyright.txt"
# As patch(1) takes it.
cp "$here/qtserialport-wine-receive.patch" "$licenses/"

qt_base=$(source_of qt6-base-dev)
qt_translations=$(source_of qt6-translations-l10n)
gcc=$(source_of $gcc_runtime)
mingw=$(source_of $winpthreads)
cat >"$dest/licenses/NOTICES.txt.tmp" <<TEXT
Pesades and what this folder redistributes
==========================================

Pesades itself (pesades.exe, pesades-cli.exe, LANGUAGE_*.dat): MIT License,
see LICENSE.txt. Copyright (c) The Pesades developers.

The other files in this folder are the work of others, redistributed under
their own licences:

Qt 6.4.2 (Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, Qt6Network.dll, Qt6SerialPort.dll,
platforms\\qwindows.dll, styles\\qwindowsvistastyle.dll,
translations\\qtbase_es.qm)
  Licence: GNU Lesser General Public License version 3 (LGPL-3.0.txt), which
  builds on the GNU General Public License version 3 (GPL-3.0.txt).
  Copyright notices of Qt and of the code inside it: Qt-copyright.txt and
  QtSerialPort-copyright.txt.
  Source: Qt Base is built, without changes of ours, from the Debian
  source package "${qt_base% *}", version ${qt_base#* }
  (https://snapshot.debian.org/package/${qt_base% *}/${qt_base#* }/): Qt's
  qtbase-everywhere-src-6.4.2 (https://download.qt.io/archive/qt/6.4/6.4.2/submodules/)
  with Debian's changes.
  Qt Serial Port is built from qtserialport-everywhere-src-6.4.2.tar.xz
  (https://download.qt.io/archive/qt/6.4/6.4.2/submodules/) with one change
  of ours, qtserialport-wine-receive.patch in this folder: it only acts
  under Wine. The Spanish Qt texts come from the Debian source package
  "${qt_translations% *}", version ${qt_translations#* }.
  The build steps are tools/windows/build-kit.sh in the Pesades sources.
  You may replace these DLLs with your own build of Qt 6.4.2: Pesades
  loads them from this folder.

GCC runtime (libstdc++-6.dll, libgcc_s_seh-1.dll)
  Licence: GNU General Public License version 3 (GPL-3.0.txt) with the GCC
  Runtime Library Exception, version 3.1, whose text is in
  GCC-runtime-copyright.txt.
  Source: the Debian source package "${gcc% *}", version ${gcc#* }.

winpthreads (libwinpthread-1.dll), part of mingw-w64
  Licence: MIT-style and BSD-style notices, in mingw-w64-copyright.txt under
  "mingw-w64-libraries/winpthreads".
  Source: the Debian source package "${mingw% *}", version ${mingw#* }.
TEXT
crlf "$licenses/NOTICES.txt.tmp" "$licenses/NOTICES.txt"
rm "$licenses/NOTICES.txt.tmp"
