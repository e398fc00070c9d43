#!/usr/bin/env bash
# Builds Qt 6.4.2 for 64-bit Windows (Core, Gui, Widgets, Network, Test, SerialPort)
# with Debian's mingw-w64, once per machine, into $PESADES_KIT. Later runs
# find the stamps and return at once. About 20 minutes on 2 cores.
#
# qtbase comes from Debian's own source package, fetched through a private
# apt state so that the machine's apt set-up is untouched; the host tools
# (moc, rcc, uic) are Debian's Qt 6.4.2, which must match. Qt Serial Port
# comes from $QTSERIALPORT_TARBALL or the project's third-party folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/kit-env.sh"

qt_version=6.4.2
serialport_sha256=74c02d2d53b8bc6a4dda23b9130c31194f2ea33a2aaf7cb4199fb2172ec05329
patch_file=$here/qtserialport-wine-receive.patch
src=$PESADES_CACHE/src
jobs=$(nproc)

mkdir -p "$PESADES_CACHE"
exec 9>"$PESADES_CACHE/kit.lock"
flock 9   # two clones building at once would share one prefix

qtbase_stamp=$PESADES_KIT/.qtbase-done
serialport_stamp=$PESADES_KIT/.qtserialport-done
patch_hash=$(sha256sum "$patch_file" | cut -d' ' -f1)
if [[ -f $qtbase_stamp && -f $serialport_stamp && $(cat "$serialport_stamp") == "$patch_hash" ]]; then
  exit 0
fi

fetch_qtbase() {
  local dir=$src/qtbase
  [[ -f $dir/.fetched ]] && return
  echo "== fetching Debian's qt6-base source"
  rm -rf "$dir"
  mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" "$dir/apt/sources.list.d"
  # The machine's own Debian sources, for source packages.
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$dir/apt/sources.list.d/$(basename "$f")"
  done
  if [[ -f /etc/apt/sources.list ]]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$dir/apt/sources.list"
  else
    : >"$dir/apt/sources.list"
  fi
  local apt_opts=(-o "Dir::Etc::SourceList=$dir/apt/sources.list"
                  -o "Dir::Etc::SourceParts=$dir/apt/sources.list.d"
                  -o "Dir::State::Lists=$dir/apt/lists"
                  -o "Dir::Cache=$dir/apt/cache")
  apt-get "${apt_opts[@]}" update -qq
  local version
  version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
  (cd "$dir" && apt-get "${apt_opts[@]}" source -qq "qt6-base=$version")
  mv "$dir"/qt6-base-*/ "$dir/source"
  touch "$dir/.fetched"
}

build_qtbase() {
  [[ -f $qtbase_stamp ]] && return
  fetch_qtbase
  echo "== building qtbase $qt_version for Windows (about 17 minutes)"
  mkdir -p "$PESADES_KIT"
  # Qt records the toolchain file's path in its own: keep a copy at the kit.
  cp "$here/mingw64-toolchain.cmake" "$PESADES_KIT/mingw64-toolchain.cmake"
  local build=$src/qtbase-build
  # Without OpenGL, dynamic GL must go too: the Windows plugin of 6.4.2 does
  # not build with one and not the other. Tablet input needs sources that
  # Debian's repack removed.
  cmake -G Ninja -S "$src/qtbase/source" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$PESADES_KIT/mingw64-toolchain.cmake" \
    -DCMAKE_INSTALL_PREFIX="$PESADES_KIT" \
    -DCMAKE_BUILD_TYPE=Release \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_testlib=ON \
    -DFEATURE_sql=OFF -DFEATURE_network=ON -DFEATURE_printsupport=OFF \
    -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF \
    >"$src/qtbase-configure.log" 2>&1 || { tail -40 "$src/qtbase-configure.log"; exit 1; }
  cmake --build "$build" --parallel "$jobs" >"$src/qtbase-build.log" 2>&1 ||
    { grep -m20 -B2 -A8 'error' "$src/qtbase-build.log" || tail -40 "$src/qtbase-build.log"; exit 1; }
  cmake --install "$build" >/dev/null
  touch "$qtbase_stamp"
}

build_serialport() {
  local tarball=${QTSERIALPORT_TARBALL:-$root/../shared/third-party/qtserialport-$qt_version.tar.gz}
  [[ -f $tarball ]] || { echo "Qt Serial Port source not found: $tarball (set QTSERIALPORT_TARBALL)" >&2; exit 1; }
  echo "$serialport_sha256  $tarball" | sha256sum -c --quiet - ||
    { echo "checksum mismatch: $tarball" >&2; exit 1; }
  echo "== building Qt Serial Port $qt_version for Windows"
  rm -rf "$src/qtserialport" "$src/qtserialport-build"
  mkdir -p "$src/qtserialport"
  tar -xzf "$tarball" -C "$src/qtserialport" --strip-components=1
  patch -d "$src/qtserialport" -p1 --quiet <"$patch_file"
  mkdir -p "$src/qtserialport-build"
  (cd "$src/qtserialport-build" &&
   "$PESADES_KIT/bin/qt-configure-module" "$src/qtserialport" >"$src/qtserialport.log" 2>&1 &&
   cmake --build . --parallel "$jobs" >>"$src/qtserialport.log" 2>&1 &&
   cmake --install . >>"$src/qtserialport.log" 2>&1) || { tail -40 "$src/qtserialport.log"; exit 1; }
  echo "$patch_hash" >"$serialport_stamp"
}

build_qtbase
build_serialport
echo "== Qt kit ready: $PESADES_KIT"
