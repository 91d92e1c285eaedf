#!/usr/bin/env bash
# Runs the tests of the code that works on several threads under ThreadSanitizer: the ETL engine
# (its workers, the programs started ahead, the admission loop), the analytical build's parallel
# radiation CLFs, the trim sets' parallel build and the worker pool under them. A configuration of
# its own (build/tsan: clang, ThreadSanitizer and no other sanitizer); only these test programs
# are built. A report stops the script with the report.
#   bash scripts/tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
mkdir -p build/tsan
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1 -DNDEBUG" \
  -DCMAKE_CXX_COMPILER=clang++ -DSEA_TSAN=ON -DSEA_BUILD_BENCH=OFF >build/tsan/configure.log 2>&1 \
  || { tail -n 40 build/tsan/configure.log; exit 1; }
# Each test program with the tests that run work on several threads.
declare -A FILTERS=(
  # QProcess starts its child with clone(), which ThreadSanitizer's runtime cannot follow; that
  # test runs a whole program in the child and no thread of its own.
  [harlo/etl/sea_harlo_etl_tests]='*:-EtlTest.AProgramKilledAtAnyRenameOfItsSave*'
  [revo/model/sea_revo_model_tests]='AseaParallelBuildTest.*:AseaModelUpdate*:Solver*'
  [revo/modify/sea_revo_modify_tests]='ParallelBuildTest.*'
  # A run in a forked child starts threads after the fork, which ThreadSanitizer cannot follow.
  [lib/element/sea_element_tests]='WorkerPoolTest.*:MatrixSolver*:-WorkerPoolTest.RunsFinishInAForkedChild'
)
targets=()
for program in "${!FILTERS[@]}"; do targets+=("$(basename "$program")"); done
echo "tsan: building ${targets[*]} (build/tsan/build.log)"
cmake --build build/tsan --target "${targets[@]}" -j"${TSAN_JOBS:-$(nproc)}" >build/tsan/build.log 2>&1 \
  || { grep -A8 'error' build/tsan/build.log | head -n 60; exit 1; }

cd build/tsan
# The suppressions cover only the uninstrumented system libraries; a report stops the run.
export TSAN_OPTIONS="suppressions=$PWD/../../scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1 history_size=4"
export QT_QPA_PLATFORM=offscreen SEA_SOURCE_DIR="$PWD/../.."
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"
status=0
for program in "${!FILTERS[@]}"; do
  echo "== $(basename "$program")"
  # A session bus of its own: the automation clients need one even when no server starts.
  if ! dbus-run-session -- "./$program" --gtest_filter="${FILTERS[$program]}" --gtest_brief=1 >"$WORK/run.log" 2>&1; then
    grep -v '^dbus-daemon' "$WORK/run.log" | tail -n 120
    status=1
  else
    grep -E '^\[  (PASSED|FAILED) ' "$WORK/run.log" || true
  fi
done
exit "$status"
