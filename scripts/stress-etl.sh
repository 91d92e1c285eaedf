#!/usr/bin/env bash
# Runs calc-etls again and again, each time on a fresh copy of the sample design project, with the
# count of worker threads varied from run to run: a fault that shows once in hundreds of runs (a
# race between the engine's threads, a memory error) shows here. Stops at the first run that
# fails and prints its number, its thread count, its exit status and its whole output.
#   bash scripts/stress-etl.sh N [--build DIR] [--jobs P] [--level L] [--kind acoustic|structural|both]
#                               [--threads "T1 T2 ..."]
# N runs in all (default 100); DIR the build whose calc-etls and revo run (default build/release);
# P runs side by side (default 1: leave the machine to others); L the level (default 4); T the
# thread counts taken in turn (default "0 1 2 3 4 8"; 0 is one per processor). The environment
# passes through, so a run under glibc's checks is
#   MALLOC_CHECK_=3 MALLOC_PERTURB_=165 bash scripts/stress-etl.sh 500
# and a sanitizer build's options (ASAN_OPTIONS and the like) reach it the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

runs=100
build=build/release
jobs=1
level=4
kind=acoustic
threads="0 1 2 3 4 8"
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --level) level=$2; shift 2 ;;
    --kind) kind=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *)
      if [[ "$1" =~ ^[0-9]+$ ]]; then runs=$1; shift
      else echo "stress-etl: unknown argument $1" >&2; exit 2; fi ;;
  esac
done
case "$kind" in
  acoustic) kind_args=(--acoustic) ;;
  structural) kind_args=(--structural) ;;
  both) kind_args=() ;;
  *) echo "stress-etl: --kind is acoustic, structural or both" >&2; exit 2 ;;
esac
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "stress-etl: --jobs needs a count of at least 1" >&2; exit 2; }
read -r -a thread_list <<<"$threads"
[ ${#thread_list[@]} -gt 0 ] || { echo "stress-etl: --threads needs at least one count" >&2; exit 2; }

calc="$root/$build/examples/etlcalc/calc-etls"
revo="$root/$build/revo/app/revo"
for program in "$calc" "$revo"; do
  [ -x "$program" ] || { echo "stress-etl: $program is not built" >&2; exit 2; }
done

# Both programs need a session bus and Qt a private runtime folder: a private bus for the whole
# loop when none is there (its daemon without the open-file-limit warning root gets).
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session --dbus-daemon="$root/scripts/quiet-dbus-daemon.sh" -- bash "$0" "$runs" \
    --build "$build" --jobs "$jobs" --level "$level" --kind "$kind" --threads "$threads"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
# Settings of the runs stay apart from the user's.
export XDG_CONFIG_HOME="$work/config"

echo "stress-etl: $runs runs of calc-etls ${kind_args[*]} --level $level, threads ${thread_list[*]}, $jobs at a time ($build)"

# One loop per job, each taking every jobs-th run; the first failure stops them all.
loop() {
  local job=$1 run t dir status
  for ((run = job; run <= runs; run += jobs)); do
    [ -e "$work/failed" ] && return 0
    t=${thread_list[$(((run - 1) % ${#thread_list[@]}))]}
    dir="$work/run-$run"
    mkdir -p "$dir"
    cp examples/sample-car.hlo examples/sample-car.revo examples/sample-car-input.txt "$dir"/
    status=0
    timeout 900 "$calc" "$dir/sample-car.hlo" "${kind_args[@]}" --level "$level" --threads "$t" \
      --revo "$revo" >"$dir/output.txt" 2>&1 &
    echo $! >"$work/running-$job"
    wait $! || status=$?
    rm -f "$work/running-$job"
    [ -e "$work/stopped" ] && return 0
    if [ "$status" -ne 0 ]; then
      # The first one to fail reports; a loop that fails just after it only stops.
      if mkdir "$work/failed" 2>/dev/null; then
        {
          echo "stress-etl: run $run of $runs failed (threads $t, exit status $status); its output:"
          cat "$dir/output.txt"
        } >"$work/failed/report.txt"
      fi
      return 0
    fi
    rm -rf "$dir"
    echo "$run" >>"$work/done"
  done
}

# Stopped (Ctrl-C, kill): the runs under way are cancelled as calc-etls cancels, and the loops end.
stop() {
  touch "$work/stopped" "$work/failed"
  for f in "$work"/running-*; do
    [ -e "$f" ] && kill "$(cat "$f")" 2>/dev/null
  done
  wait
  passed=0
  [ -e "$work/done" ] && passed=$(wc -l <"$work/done")
  echo "stress-etl: stopped; $passed runs had passed"
  exit 130
}
trap stop INT TERM

for ((job = 1; job <= jobs; job++)); do
  loop "$job" &
done
wait

if [ -e "$work/failed/report.txt" ]; then
  cat "$work/failed/report.txt"
  passed=0
  [ -e "$work/done" ] && passed=$(wc -l <"$work/done")
  echo "stress-etl: $passed runs passed before it"
  exit 1
fi
echo "stress-etl: all $runs runs passed"
