#!/usr/bin/env bash
# Installs the packages, builds in release, runs the solver benchmark and starts the model program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Lets a fresh clone in another folder reuse the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSEA_BUILD_TESTS=OFF
cmake --build build/release
build/release/bench/sea_bench --benchmark_counters_tabular=true

# The model program on the sample document. On a desktop it opens its window; without a display
# it makes a short start under a virtual X server and saves an image of its main window, so this
# script never waits for a window nobody can see.
revo=build/release/revo/app/revo
sample=examples/sample-car.revo
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$revo" "$sample"
elif command -v xvfb-run >/dev/null 2>&1; then
  timeout 120 xvfb-run -a "$revo" "$sample" --screenshot=build/revo-main-frame.png
  echo "revo started on $sample; its main window: build/revo-main-frame.png"
else
  echo "No display and no xvfb-run: revo was not started (it would open $sample)."
fi
