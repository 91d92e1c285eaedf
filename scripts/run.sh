#!/usr/bin/env bash
# Installs the packages, builds in release, runs the solver benchmark and starts the model program
# and the design program on the samples.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Lets a fresh clone in another folder reuse the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSEA_BUILD_TESTS=OFF
cmake --build build/release
build/release/bench/sea_bench --benchmark_counters_tabular=true

# The model program on the sample document, then the design program on the sample design
# project. On a desktop the design program opens its window (it starts the model program itself
# when a calculation needs it); without a display each makes a short start under a virtual X
# server and saves an image of its main window, so this script never waits for a window nobody
# can see.
revo=build/release/revo/app/revo
harlo=build/release/harlo/app/harlo
sample=examples/sample-car.revo
design=examples/sample-car.hlo
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$harlo" "$design"
elif command -v xvfb-run >/dev/null 2>&1; then
  timeout 120 xvfb-run -a "$revo" "$sample" --screenshot=build/revo-main-frame.png
  echo "revo started on $sample; its main window: build/revo-main-frame.png"
  timeout 120 xvfb-run -a "$harlo" "$design" --screenshot=build/harlo-main-frame.png
  echo "harlo started on $design; its main window: build/harlo-main-frame.png"
else
  echo "No display and no xvfb-run: neither program was started (they would open $sample and $design)."
fi
