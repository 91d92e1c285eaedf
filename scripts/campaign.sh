#!/usr/bin/env bash
# The randomized window campaign: starts a program of the sanitizer build (build/test, made by
# scripts/test.sh) under a virtual X server on a copy of the calculated sample, and lets a seeded
# "user" open windows and dialogs from the menus, click, double-click and answer at random, while a
# "script" makes automation calls that delete, replace, reopen and close what the windows show
# (tests/campaign). Run after run, seed after seed, until the time is up; it stops at the first
# sanitizer report, crash or hang and prints the seed and the steps before it.
#
#   bash scripts/campaign.sh revo|harlo [minutes=30] [first seed=1] [steps per run=300]
#
# A run is repeated with the same seed and steps: SEA_CAMPAIGN_SEED=<seed> gives the same choices
# (what a window offers at a moment can still differ with timing). Logs: build/campaign/.
set -uo pipefail
cd "$(dirname "$0")/.."
program=${1:?usage: campaign.sh revo|harlo [minutes] [first seed] [steps]}
minutes=${2:-30}
seed=${3:-1}
steps=${4:-300}
build=$PWD/build/test
out=$PWD/build/campaign
case "$program" in
  revo) exe=$build/revo/app/revo; class=Revo.Application ;;
  harlo) exe=$build/harlo/app/harlo; class=Harlo2.Application ;;
  *) echo "campaign.sh: the program is revo or harlo" >&2; exit 2 ;;
esac
plugin=$build/campaign-plugins/generic/seacampaign.so
for f in "$exe" "$plugin" "$build/examples/etlcalc/calc-etls"; do
  [ -e "$f" ] || { echo "campaign.sh: $f is missing: build build/test first (scripts/test.sh)" >&2; exit 2; }
done
mkdir -p "$out"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d); export XDG_RUNTIME_DIR
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The calculated sample, made once: the sample design project with its ETLs and the model
# document with the results its calculation saved.
calculated=$out/calculated
if [ ! -e "$calculated/done" ]; then
  rm -rf "$calculated"; mkdir -p "$calculated"
  cp examples/sample-car.hlo examples/sample-car.revo examples/sample-car-input.txt "$calculated"/
  echo "campaign: calculating the sample (once)"
  dbus-run-session -- "$build/examples/etlcalc/calc-etls" "$calculated/sample-car.hlo" --acoustic \
    --revo "$build/revo/app/revo" >"$out/calculate.log" 2>&1 || { echo "campaign: the sample's calculation failed, see $out/calculate.log" >&2; exit 1; }
  touch "$calculated/done"
fi

# Commands that leave the program or the machine's desktop are never chosen.
skip='^(Exit|Quit|終了\(X\))$|User Guide|Check Update|Auto Run Check|Web|ユーザーガイド'
end=$(( $(date +%s) + minutes * 60 ))
runs=0
while [ "$(date +%s)" -lt "$end" ]; do
  work=$out/$program-run
  rm -rf "$work"; mkdir -p "$work"
  cp "$calculated"/sample-car.* "$calculated"/sample-car-input.txt "$work"/
  [ "$program" = revo ] && doc=$work/sample-car.revo || doc=$work/sample-car.hlo
  log=$out/$program-$seed.log
  SEA_CAMPAIGN_SEED=$seed SEA_CAMPAIGN_STEPS=$steps SEA_CAMPAIGN_CLASS=$class SEA_CAMPAIGN_DOCUMENT=$doc \
  SEA_CAMPAIGN_FOLDER=$work SEA_CAMPAIGN_SKIP=$skip \
  QT_PLUGIN_PATH=$build/campaign-plugins QT_QPA_GENERIC_PLUGINS=seacampaign QT_QPA_PLATFORM=xcb \
    timeout -k 10 1200 xvfb-run -a dbus-run-session -- "$exe" "$doc" >"$log" 2>&1
  rc=$?
  runs=$((runs + 1))
  if [ $rc -ne 0 ] || grep -qE "ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer" "$log"; then
    echo "campaign: $program, seed $seed ($steps steps) FAILED (exit $rc) after $runs run(s); log $log"
    [ $rc -eq 124 ] && echo "campaign: the run did not end in 20 minutes (a hang)"
    echo "--- the last steps:"
    grep "^campaign:" "$log" | tail -25
    echo "--- the report:"
    grep -A40 -E "ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer" "$log" | head -60
    exit 1
  fi
  grep -q "campaign: step .*: end$" "$log" || { echo "campaign: $program, seed $seed: the campaign did not run (see $log)"; exit 1; }
  rm -f "$log"
  seed=$((seed + 1))
done
echo "campaign: $program clean: $runs runs of $steps steps (seeds up to $((seed - 1))) in $minutes minutes"
