#!/usr/bin/env bash
# Installs the packages, builds in release and starts the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Lets a fresh clone in another folder reuse the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSEA_BUILD_TESTS=OFF
cmake --build build/release
# Until the programs exist, the main job is the solver benchmark.
exec build/release/bench/sea_bench --benchmark_counters_tabular=true
