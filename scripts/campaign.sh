#!/usr/bin/env bash
# The randomized window campaign: starts a program of the sanitizer build (build/test, made by
# scripts/test.sh) under a virtual X server on a copy of the calculated sample, and lets a seeded
# "user" open windows, dialogs and Qt's own menus (title bars, spin boxes, text boxes, the tool
# bar's extension), click, double-click, type and answer at random, while a "script" makes
# automation calls that delete, replace, reopen and close what the windows show, and reads
# (tests/campaign). The user's mouse and keys go through the X server (XTest), also while the
# program works: then the user clicks the close boxes, the tool bar and the modeless windows and
# presses the shortcuts (the main menus' own, Ctrl+W, Ctrl+F4, Alt+F4 as a window manager
# delivers it, Escape, also after a click on the main window); half of the script's calls wait
# for a dialog, a menu or a progress window. Now and then the script saves, makes every read and
# saves again: a changed byte is a fault. Run after run, seed after seed, until the time is up; it
# stops at the first sanitizer report, crash, hang or fault ("campaign: fault: ...": a read that
# changed the saved document, a read answered busy; "main-thread watch: ... over the bound": the
# program went longer than the bound without handling events outside a run) and prints the seed
# and the steps before it.
# Each run has a virtual X server of its own (scripts/tests/own-x-server.sh: the server picks its
# display, so no other program starting meanwhile takes it) with a window manager on it, as a
# user's desktop has; menus are opened and their commands chosen by clicks through the server.
# At the end it prints what the runs reached: the window classes of docs/window-holds.md shown,
# the script's calls by the loop they met and how many were answered busy, its reads by loop and
# the saves compared, Qt's menus opened, the operations interrupted (by the step that started
# them, and each row of the program's table in docs/long-operations.md with how often it was
# interrupted, the shortcuts pressed and the reads made while it ran, and the rows no run
# interrupted or pressed no key in). Each run is told the rows the runs before it interrupted with
# their keys pressed: it starts the others now and then, and interrupts them at once.
# Each run (and the preparation) has a home and settings folder of its own: the user's settings
# (language, recent files, display options) stay as they are. There the SEA modeller's class
# starts the siblings' stand-in (tests/fakes), scripted in the run's folder, for the cavity
# experimental results import, and so do the post-processor's class, for the L6 results, and the
# flat-sample rig's, for the flat sample's calculation (whose model program is the stand-in too,
# while that calculation runs). One design-program run in four (its seed a multiple of 4) has a
# model program that ends at once: every command that needs one must say so and go on.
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
for f in "$exe" "$plugin" "$build/examples/etlcalc/calc-etls" "$build/tests/fakes/sea_fake_sibling"; do
  [ -e "$f" ] || { echo "campaign.sh: $f is missing: build build/test first (scripts/test.sh)" >&2; exit 2; }
done
mkdir -p "$out"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d); export XDG_RUNTIME_DIR
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# A home of its own for a program: its settings, caches and data go there.
own_home() {
  rm -rf "$1"; mkdir -p "$1/config" "$1/cache" "$1/data"
  echo "HOME=$1 XDG_CONFIG_HOME=$1/config XDG_CACHE_HOME=$1/cache XDG_DATA_HOME=$1/data"
}

# The calculated sample, made once: the sample design project with its acoustic ETLs (the model
# document beside it as the calculation left it: the calculation works on copies of it).
# Two campaigns started side by side make it once: the second waits for the first's.
exec 9>"$out/prepare.lock"
flock 9
calculated=$out/calculated
if [ ! -e "$calculated/done" ]; then
  rm -rf "$calculated"; mkdir -p "$calculated"
  cp examples/sample-car.hlo examples/sample-car.revo examples/sample-car-input.txt "$calculated"/
  echo "campaign: calculating the sample (once)"
  env $(own_home "$out/home-calculate") dbus-run-session -- "$build/examples/etlcalc/calc-etls" "$calculated/sample-car.hlo" --acoustic \
    --revo "$build/revo/app/revo" >"$out/calculate.log" 2>&1 || { echo "campaign: the sample's calculation failed, see $out/calculate.log" >&2; exit 1; }
  touch "$calculated/done"
fi
# The solved sample of the model program, made once: every model project solved (analytical and
# hybrid) on the sample's input powers, so that its results, viewers and result windows are there.
solved=$out/solved
if [ ! -e "$solved/done" ]; then
  rm -rf "$solved"; mkdir -p "$solved"
  cp "$calculated"/sample-car.revo "$calculated"/sample-car-input.txt "$solved"/
  echo "campaign: solving the model program's sample (once)"
  env $(own_home "$out/home-solve") SEA_CAMPAIGN_CLASS=Revo.Application "SEA_CAMPAIGN_PREPARE=$solved/sample-car-input.txt" \
    "QT_PLUGIN_PATH=$build/campaign-plugins" QT_QPA_GENERIC_PLUGINS=seacampaign QT_QPA_PLATFORM=xcb \
    timeout -k 10 1200 bash scripts/tests/own-x-server.sh dbus-run-session -- "$build/revo/app/revo" "$solved/sample-car.revo" >"$out/solve.log" 2>&1
  grep -q "campaign: step .*: prepared$" "$out/solve.log" || { echo "campaign: the sample could not be solved, see $out/solve.log" >&2; exit 1; }
  touch "$solved/done"
fi
flock -u 9
exec 9>&-

# What the runs reached, added up from each run's closing lines; printed at the end and on a failure.
coverage=$out/$program-coverage.txt
: >"$coverage"
report_coverage() {
  local section
  [ "$program" = revo ] && section='Model program' || section='Design program'
  # The window classes the table names for the program (its rows' first cells).
  awk -v s="$section" '/^## /{on = index($0, s) > 0} on && /^\| `/' docs/window-holds.md | cut -d'|' -f2 |
    grep -o '`C[A-Za-z0-9_]*`' | tr -d '`' | sort -u >"$out/$program-table-classes.txt"
  grep '^campaign: coverage: shown' "$coverage" | sed 's/^campaign: coverage: shown//' | tr ' ' '\n' | sed '/^$/d' | sort -u >"$out/$program-shown-classes.txt"
  local all shown
  all=$(wc -l <"$out/$program-table-classes.txt")
  shown=$(comm -12 "$out/$program-table-classes.txt" "$out/$program-shown-classes.txt" | wc -l)
  echo "campaign: coverage: $shown of the $all window classes of docs/window-holds.md shown; not shown:"
  comm -23 "$out/$program-table-classes.txt" "$out/$program-shown-classes.txt" | tr '\n' ' ' | fold -s -w 100 | sed 's/^/  /'; echo
  echo "campaign: coverage: script calls by the loop they met (calls, answered busy):"
  grep '^campaign: coverage: calls under' "$coverage" | sed -E 's/^campaign: coverage: calls under ([a-z]+): ([0-9]+), busy ([0-9]+)$/\1 \2 \3/' |
    awk '{c[$1] += $2; b[$1] += $3} END {for (k in c) printf "  %-9s %5d %5d\n", k, c[k], b[k]}' | sort
  echo "campaign: coverage: the script's reads by the loop they met (reads, answered busy):"
  grep '^campaign: coverage: reads under' "$coverage" | sed -E 's/^campaign: coverage: reads under ([a-z]+): ([0-9]+), busy ([0-9]+)$/\1 \2 \3/' |
    awk '{c[$1] += $2; b[$1] += $3} END {for (k in c) printf "  %-9s %6d %5d\n", k, c[k], b[k]}' | sort
  echo "campaign: coverage: saves compared around every read (by the loop of the reads: compared, changed):"
  grep '^campaign: coverage: saves compared under' "$coverage" | sed -E 's/^campaign: coverage: saves compared under ([a-z]+): ([0-9]+), changed ([0-9]+)$/\1 \2 \3/' |
    awk '{c[$1] += $2; b[$1] += $3} END {for (k in c) printf "  %-9s %5d %5d\n", k, c[k], b[k]}' | sort
  echo "campaign: coverage: Qt's own menus (opened, a command chosen):"
  grep '^campaign: coverage: qt menu ' "$coverage" | sed -E 's/^campaign: coverage: qt menu (.*): opened ([0-9]+), acted ([0-9]+)$/\1\t\2\t\3/' |
    awk -F'\t' '{o[$1] += $2; a[$1] += $3} END {for (k in o) printf "  %5d %5d  %s\n", o[k], a[k], k}' | sort -k3
  echo "campaign: coverage: operations interrupted (times, the step that started it):"
  grep '^campaign: coverage: interrupted' "$coverage" | sed -E 's/^campaign: coverage: interrupted ([0-9]+)x: (.*)$/\1\t\2/' |
    awk -F'\t' '{n[$2] += $1} END {for (k in n) printf "%5d  %s\n", n[k], k}' | sort -rn | head -60
  echo "campaign: coverage: rows of docs/long-operations.md interrupted (times, reads made while it ran, row: the shortcuts pressed):"
  table_rows | while IFS= read -r row; do
    printf '%5d %5d  %s: %s\n' "$(row_count "$row")" "$(row_reads "$row")" "$row" "$(row_keys "$row")"
  done
  echo "campaign: coverage: the longest stretches without events outside a run (each run's longest; bound $stall s in a release build):"
  grep '^campaign: coverage: main-thread gap: ' "$coverage" | sed 's/^campaign: coverage: main-thread gap: /  /' | sort -rn | head -5
  echo "campaign: coverage: rows never interrupted:"
  table_rows | while IFS= read -r row; do
    if [ "$(row_count "$row")" -eq 0 ]; then echo "  $row"; fi
  done
  echo "campaign: coverage: rows in which no shortcut was pressed:"
  table_rows | while IFS= read -r row; do
    if [ -z "$(row_keys "$row")" ]; then echo "  $row"; fi
  done
}

# The operations of the program's table in docs/long-operations.md (their first cells), and how
# often the runs so far interrupted one.
table_rows() {
  local section
  [ "$program" = revo ] && section='(revo)' || section='(harlo)'
  awk -v s="$section" '/^## /{on = index($0, s) > 0} on && /^\| / && !/^\| operation / && !/^\|---/' docs/long-operations.md |
    cut -d'|' -f2 | sed -E 's/^ +//; s/ +$//'
}
# The shortcuts pressed while a row's operation ran, each once; the reads made meanwhile.
row_keys() {
  grep -F -- "campaign: coverage: row keys: $1: " "$coverage" | sed "s/^campaign: coverage: row keys: .*: //" | tr ' ' '\n' |
    sed '/^$/d' | sort -u | paste -sd' '
}
row_reads() {
  grep -F -- "campaign: coverage: row reads: $1: " "$coverage" | sed -E 's/^.*: ([0-9]+)$/\1/' | awk '{n += $1} END {print n + 0}'
}
row_count() {
  grep -F -- "$1" "$coverage" | grep '^campaign: coverage: row ' | sed -E 's/^campaign: coverage: row ([0-9]+)x: (.*)$/\1\t\2/' |
    awk -F'\t' -v r="$1" '$2 == r {n += $1} END {print n + 0}'
}

# The main thread may go no longer than this (a release build's seconds, scaled to the build's pace)
# without handling events outside a run (framework/CZoMainThreadWatch): a longer stretch is a
# fault, printed with where it was.
stall=0.3
# Commands that leave the program or the machine's desktop are never chosen.
skip='^(Exit|Quit|終了\(X\))$|User Guide|Check Update|Auto Run Check|Web|ユーザーガイド'
end=$(( $(date +%s) + minutes * 60 ))
runs=0
while [ "$(date +%s)" -lt "$end" ]; do
  work=$out/$program-run
  rm -rf "$work"; mkdir -p "$work"
  cp "$calculated"/sample-car.* "$calculated"/sample-car-input.txt "$work"/
  [ "$program" = revo ] && cp "$solved"/sample-car.revo "$work"/
  # The design project prepared for what no window makes: a model marked as the FEM program's (for
  # the structural sheets' FEM transfer) and L6 results with a post-processor project (for the L6
  # results bar's Parts Information) and a flat-sample case not calculated (for its Calculate
  # IL/Alpha).
  if [ "$program" = harlo ] && ! "$build/tests/campaign/campaign-prepare-design" "$work/sample-car.hlo" 1 >>"$out/prepare-design.log" 2>&1; then
    echo "campaign: the design sample could not be prepared, see $out/prepare-design.log" >&2
  fi
  [ "$program" = revo ] && doc=$work/sample-car.revo || doc=$work/sample-car.hlo
  log=$out/$program-$seed.log
  rows_done=$(grep '^campaign: coverage: row keys: ' "$coverage" | sed -E 's/^campaign: coverage: row keys: (.*): [^:]*$/\1/' | sort -u | paste -sd';')
  # One design-program run in four has a model program that ends at once: every command that
  # needs it must say so and go on.
  model_program=
  if [ "$program" = harlo ] && [ $((seed % 4)) -eq 0 ]; then model_program=$(command -v false); fi
  env $(own_home "$out/$program-home") "SEA_CAMPAIGN_SEED=$seed" "SEA_CAMPAIGN_STEPS=$steps" "SEA_CAMPAIGN_CLASS=$class" \
  "SEA_CAMPAIGN_DOCUMENT=$doc" "SEA_CAMPAIGN_FOLDER=$work" "SEA_CAMPAIGN_SKIP=$skip" "SEA_CAMPAIGN_ROWS_DONE=$rows_done" \
  "SEA_CAMPAIGN_SIBLING=$build/tests/fakes/sea_fake_sibling" "SEA_FAKE_DIR=$work/stand-ins" "SEA_CAMPAIGN_MODEL_PROGRAM=$model_program" \
  "SEA_MAIN_THREAD_WATCH=$stall" \
  "QT_PLUGIN_PATH=$build/campaign-plugins" QT_QPA_GENERIC_PLUGINS=seacampaign QT_QPA_PLATFORM=xcb \
    timeout -k 10 1200 bash scripts/tests/own-x-server.sh --window-manager dbus-run-session -- "$exe" "$doc" >"$log" 2>&1
  rc=$?
  runs=$((runs + 1))
  grep '^campaign: coverage: ' "$log" >>"$coverage"
  # The run's longest stretch without events outside a run, as its watch printed it at the end.
  grep -m1 -E '^main-thread watch: [0-9.]+ s: ' "$log" | sed 's/^main-thread watch: /campaign: coverage: main-thread gap: /' >>"$coverage"
  if [ $rc -ne 0 ] || grep -qE "ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer|: the program ended before the campaign did$|^campaign: fault: |^main-thread watch: .* over the bound" "$log"; then
    echo "campaign: $program, seed $seed ($steps steps) FAILED (exit $rc) after $runs run(s); log $log"
    [ $rc -eq 124 ] && echo "campaign: the run did not end in 20 minutes (a hang)"
    echo "--- the last steps:"
    grep "^campaign: step\|^campaign: script" "$log" | tail -25
    echo "--- the report:"
    grep -A40 -E "ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer|^campaign: fault: |^main-thread watch: .* over the bound" "$log" | head -60
    report_coverage
    exit 1
  fi
  grep -q "campaign: step .*: end$" "$log" || { echo "campaign: $program, seed $seed: the campaign did not run (see $log)"; exit 1; }
  rm -f "$log"
  seed=$((seed + 1))
done
echo "campaign: $program clean: $runs runs of $steps steps (seeds up to $((seed - 1))) in $minutes minutes"
report_coverage
