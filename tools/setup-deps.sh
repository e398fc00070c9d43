#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# skipping those already there. Runs apt as root, or through sudo.
#   tools/setup-deps.sh [--run-only] [PACKAGE...]
# --run-only keeps to what building and starting the program need; any
# further arguments are packages to install as well (the Windows build's).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev qt6-translations-l10n
  fonts-liberation fonts-dejavu-core
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xauth xdotool x11-apps x11-utils openbox imagemagick bc util-linux
  python3 python3-serial desktop-file-utils strace systemd ser2net
)
if [[ "${1:-}" == "--run-only" ]]; then
  packages=(build-essential cmake ninja-build qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
            qt6-translations-l10n fonts-liberation)
  shift
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
