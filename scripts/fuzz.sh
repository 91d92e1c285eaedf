#!/usr/bin/env bash
# Fuzzes every reader of outside files with libFuzzer: builds the fuzz targets with clang in their
# own configuration (build/fuzz; only the reader libraries they need), makes the seeds from the
# sample files of examples/ and from the CAD test fixtures, and runs each target for a fixed
# number of inputs.
#   bash scripts/fuzz.sh [runs per target]          default 300 (what scripts/test.sh runs)
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh 0          ten minutes per target instead (by hand)
# A finding stops the script with the target's report; its input is kept in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS="${1:-300}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
TARGETS=(fuzz_revo_document fuzz_design_project fuzz_model_file fuzz_analytical_text fuzz_data_text
         fuzz_input_power fuzz_clf_mag_xml fuzz_tdist_file fuzz_workbook fuzz_xls fuzz_nastran fuzz_iges fuzz_vaone_xml
         fuzz_number_fields)
# The CAD readers get a small memory ceiling, so that an allocation sized by a count from the
# file shows up as a finding, and room for files of a few hundred lines.
declare -A MALLOC_MB=([fuzz_nastran]=256 [fuzz_iges]=256)
# The number fields: room for fields past the 64 characters a real may have.
declare -A OPTIONS=([fuzz_number_fields]="-max_len=160" [fuzz_nastran]="-max_len=16384" [fuzz_iges]="-max_len=16384" [fuzz_workbook]="-max_len=16384" [fuzz_xls]="-max_len=16384" [fuzz_vaone_xml]="-max_len=65536")
# -O1 -g0: coverage and the sanitizers matter here, not debugging or speed of the build.
mkdir -p build/fuzz
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g0" \
  -DCMAKE_CXX_COMPILER=clang++ -DSEA_FUZZ=ON -DSEA_BUILD_TESTS=OFF -DSEA_BUILD_BENCH=OFF >build/fuzz/configure.log 2>&1 \
  || { tail -n 40 build/fuzz/configure.log; exit 1; }
echo "fuzz: building the fuzz targets (build/fuzz/build.log)"
cmake --build build/fuzz --target "${TARGETS[@]}" sea_fuzz_seeds sea_fuzz_design_seed sea_cad_fuzz_seeds >build/fuzz/build.log 2>&1 \
  || { grep -A8 'error' build/fuzz/build.log | head -n 60; exit 1; }

FUZZ_DIR="$PWD/build/fuzz"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# The readers may touch settings and caches: those of this run only.
export XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache" SEA_EXAMPLES="$PWD/examples"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
"$FUZZ_DIR/fuzz/sea_fuzz_seeds" "$PWD/examples" "$WORK/seeds"
"$FUZZ_DIR/fuzz/sea_fuzz_design_seed" "$WORK/seeds"
"$FUZZ_DIR/fuzz/sea_cad_fuzz_seeds" "$WORK/seeds"
mkdir -p "$WORK/seeds/tdist_file"
cp examples/sample-car-dash-tdist.txt "$WORK/seeds/tdist_file/"
# VA One XML models: the sample car's treatments meet the small document's shells; the
# two-cavity fixture brings every kind of treatment.
mkdir -p "$WORK/seeds/vaone_xml"
cp examples/sample-car.xml revo/exchange/tests/data/two-cavity-vaone.xml "$WORK/seeds/vaone_xml/"
mkdir -p "$FUZZ_DIR/findings"

if [ "$RUNS" = "0" ]; then LIMIT=(-max_total_time="${FUZZ_SECONDS:-600}"); else LIMIT=(-runs="$RUNS"); fi
for target in "${TARGETS[@]}"; do
  name="${target#fuzz_}"
  corpus="$WORK/corpus/$name"
  mkdir -p "$corpus"
  echo "== $target"
  # The seeds stay as they are; what the run finds goes to its own corpus folder.
  status=0
  read -r -a extra <<<"${OPTIONS[$target]:-}"
  "$FUZZ_DIR/fuzz/$target" "${LIMIT[@]}" -timeout=60 -rss_limit_mb=4096 \
    -malloc_limit_mb="${MALLOC_MB[$target]:-4096}" "${extra[@]}" -seed=1 -print_final_stats=1 -artifact_prefix="$FUZZ_DIR/findings/$name-" \
    "$corpus" "$WORK/seeds/$name" >"$WORK/$name.log" 2>&1 || status=$?
  grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|stat::number_of_executed_units)' "$WORK/$name.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$WORK/$name.log"
    echo "fuzz: $target found a fault (its input is in build/fuzz/findings)"
    exit 1
  fi
done
echo "fuzz: every reader ran without a finding"
