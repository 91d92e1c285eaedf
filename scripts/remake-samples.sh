#!/usr/bin/env bash
# Remakes the sample files under examples/ from the tools that make them, in this order:
#   1. sea_model_generator: the sample car's model files (sample-car.ntf, .xml, .dat) and the
#      flat-sample rig's (jolt/Jolt_BASE.ntf, .dat);
#   2. make-sample-document: the model program's documents (sample-car.revo, jolt/Jolt_BASE.revo);
#   3. make-sample-project: the design project on it (sample-car.hlo, sample-car-input.txt),
#      through a model-program process on a private session bus.
# Run it after any change to what these files hold or to the calculations their stored values
# come from, then run the tests: those that compare with the samples read them as remade.
#   bash scripts/remake-samples.sh [<build folder>]     (default build/test, configured as CI does)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1 -DNDEBUG" \
    -DSEA_SANITIZE=ON -DSEA_BUILD_BENCH=ON
fi
cmake --build "$build" -j4 --target sea_model_generator sea_make_sample_document sea_make_sample_project revo
# The tools are built with the sanitizers in a test build: leaks of a one-shot tool are no failure.
export ASAN_OPTIONS=detect_leaks=0
"$build/examples/generator/sea_model_generator" sample examples
"$build/examples/generator/sea_model_generator" flat-sample examples/jolt
"$build/examples/docgen/make-sample-document" examples
revo="$build/revo/app/revo"
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  "$build/examples/designgen/make-sample-project" examples "$revo"
else
  dbus-run-session -- "$build/examples/designgen/make-sample-project" examples "$revo"
fi
git status --short -- examples
