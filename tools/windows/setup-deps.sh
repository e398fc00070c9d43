#!/usr/bin/env bash
# The Debian packages the Windows build, its tests and its packages need, on
# top of the Linux build's (the Wine link tests use its simulated indicator).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../setup-deps.sh" \
  g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 \
  wine wine64 nsis zip unzip dpkg-dev patch
