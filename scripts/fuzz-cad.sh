#!/usr/bin/env bash
# Fuzzes the CAD readers (Nastran bulk data, IGES) with libFuzzer: builds their fuzz targets with
# clang in the fuzz configuration (build/fuzz; only the 3D model library they need), makes the
# seeds from the test fixtures, and runs each target for a fixed number of inputs.
#   bash scripts/fuzz-cad.sh [runs per target]          default 2000 (what scripts/test.sh runs)
#   FUZZ_SECONDS=600 bash scripts/fuzz-cad.sh 0          ten minutes per target instead (by hand)
# A finding stops the script with the target's report; its input is kept in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS="${1:-2000}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
TARGETS=(fuzz_nastran fuzz_iges)
mkdir -p build/fuzz
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g0" \
  -DCMAKE_CXX_COMPILER=clang++ -DSEA_FUZZ=ON -DSEA_BUILD_TESTS=OFF -DSEA_BUILD_BENCH=OFF >build/fuzz/configure-cad.log 2>&1 \
  || { tail -n 40 build/fuzz/configure-cad.log; exit 1; }
echo "fuzz: building the CAD fuzz targets (build/fuzz/build-cad.log)"
cmake --build build/fuzz --target "${TARGETS[@]}" sea_cad_fuzz_seeds >build/fuzz/build-cad.log 2>&1 \
  || { grep -A8 'error' build/fuzz/build-cad.log | head -n 60; exit 1; }

FUZZ_DIR="$PWD/build/fuzz"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
"$FUZZ_DIR/zo3dgl/fuzz/sea_cad_fuzz_seeds" "$WORK/seeds"
mkdir -p "$FUZZ_DIR/findings"

if [ "$RUNS" = "0" ]; then LIMIT=(-max_total_time="${FUZZ_SECONDS:-600}"); else LIMIT=(-runs="$RUNS"); fi
for target in "${TARGETS[@]}"; do
  name="${target#fuzz_}"
  corpus="$WORK/corpus/$name"
  mkdir -p "$corpus"
  echo "== $target"
  status=0
  # A small memory ceiling: an allocation sized by a count from the file shows up as a finding.
  "$FUZZ_DIR/zo3dgl/fuzz/$target" "${LIMIT[@]}" -timeout=30 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -max_len=16384 -seed=1 -print_final_stats=1 -artifact_prefix="$FUZZ_DIR/findings/$name-" \
    "$corpus" "$WORK/seeds/$name" >"$WORK/$name.log" 2>&1 || status=$?
  grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|stat::number_of_executed_units)' "$WORK/$name.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$WORK/$name.log"
    echo "fuzz: $target found a fault (its input is in build/fuzz/findings)"
    exit 1
  fi
done
echo "fuzz: the CAD readers ran without a finding"
