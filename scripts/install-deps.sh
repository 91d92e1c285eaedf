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
  # The programs' own X calls (the mark behind the user's input as long work ends).
  libxcb1-dev
  # A light window manager (xprop to see it is up): tests of which window stays above which, and the campaign, run under it.
  openbox x11-utils
)
# The build and the test commands may start side by side: the second waits for the first's
# installation, a bounded time that it says, and then finds the packages there. The package
# manager's own lock (another program installing) is waited for the same way.
WAIT_SECONDS=${INSTALL_DEPS_WAIT:-900}
lock="${TMPDIR:-/tmp}/vornhal-works-install-deps.lock"
: >>"$lock" 2>/dev/null || true
exec 9<"$lock"
if ! flock -n 9; then
  echo "install-deps: another installation of these packages is running; waiting for it (at most ${WAIT_SECONDS} s)" >&2
  if ! flock -w "$WAIT_SECONDS" 9; then
    echo "install-deps: the other installation still runs after ${WAIT_SECONDS} s; giving up" >&2
    exit 1
  fi
fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt_wait=(-o "DPkg::Lock::Timeout=$WAIT_SECONDS")
  if ! $SUDO apt-get "${apt_wait[@]}" update -q; then
    echo "install-deps: the package lists could not be updated (another package manager held them for ${WAIT_SECONDS} s, or the archive is out of reach)" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${apt_wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi
