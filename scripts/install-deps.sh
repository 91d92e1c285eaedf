#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing the suite needs.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
PACKAGES=(
  g++ cmake ninja-build pkg-config ccache git
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-svg-dev
  libcoin-dev libeigen3-dev libpugixml-dev libxlsxwriter-dev libzip-dev libfreexl-dev
  xvfb xauth dbus libgl1-mesa-dri python3-dbus poppler-utils libglib2.0-bin
  clang libclang-rt-14-dev
  libxtst-dev
  openbox
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
