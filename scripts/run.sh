#!/usr/bin/env bash
# Installs the packages, builds in release, runs the solver benchmark, calculates the sample design
# project's ETLs on a copy (its summary table printed, its level tables written) and starts the
# model program and the design program on the samples.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Lets a fresh clone in another folder reuse the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
# Configure quietly: Qt's package files report optional parts (XKB and the like) that the suite
# does not use; the whole log is kept and shown only when configuring fails.
mkdir -p build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSEA_BUILD_TESTS=OFF \
  >build/release-configure.log 2>&1 || { cat build/release-configure.log; exit 1; }
cmake --build build/release
# Debian's benchmark library warns that it was itself built without optimisation; the timed code
# is this release build, so the warning says nothing about these figures.
build/release/bench/sea_bench --benchmark_counters_tabular=true 2>&1 | grep -v "Library was built as DEBUG"

# Qt wants a private runtime folder, which a root shell or a container often lacks.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
# Both programs serve automation on the session bus: give them a private one when none is there
# (its daemon without the open-file-limit warning it gives when root starts it).
with_bus=()
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  with_bus=(dbus-run-session --dbus-daemon="$PWD/scripts/quiet-dbus-daemon.sh" --)
fi

revo=build/release/revo/app/revo
harlo=build/release/harlo/app/harlo
sample=examples/sample-car.revo

# What the suite is for, on a copy of the sample design project: its acoustic ETLs calculated by
# model-program processes (over a private session bus when none is there), the summary's SYSTEM
# by model table printed and the level-table workbook written.
work=build/sample-run
rm -rf "$work"
mkdir -p "$work"
cp examples/sample-car.hlo examples/sample-car.revo examples/sample-car-input.txt "$work"/
design="$work/sample-car.hlo"
calc=(build/release/examples/etlcalc/calc-etls "$design" --acoustic --revo "$revo" --table
      --workbook build/sample-car-levels.xlsx)
"${with_bus[@]}" "${calc[@]}"
echo "the sample's level tables: build/sample-car-levels.xlsx"

# The model program on the sample document, then the design program on the calculated copy. On a
# desktop the design program opens its window (it starts the model program itself when a
# calculation needs it); without a display each makes a short start under a virtual X server and
# saves an image of its main window (the model program's with the sample car in its 3D window,
# the design program's with the summary of the ETLs just calculated), so this script never waits for a window nobody can see.
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$harlo" "$design"
elif command -v xvfb-run >/dev/null 2>&1; then
  timeout 120 "${with_bus[@]}" xvfb-run -a "$revo" "$sample" --screenshot=build/revo-main-frame.png
  echo "revo started on $sample; its main window: build/revo-main-frame.png"
  timeout 120 "${with_bus[@]}" xvfb-run -a "$harlo" "$design" --screenshot=build/harlo-main-frame.png
  echo "harlo started on $design; its main window: build/harlo-main-frame.png"
else
  echo "No display and no xvfb-run: neither program was started (they would open $sample and $design)."
fi
