#!/usr/bin/env bash
# Runs a test on a virtual X server of its own. A test that gives its input through the X server
# (XTest) moves the server's one pointer and keyboard focus: two such tests side by side on one
# server would click into each other's windows.
#
#   own-x-server.sh [--window-manager] command...   (or SEA_X_WINDOW_MANAGER=openbox in the environment)
#
# With --window-manager a window manager (openbox) runs on the server first, as on a user's
# desktop: it activates, raises and closes the windows (the window campaign runs so).
set -uo pipefail
manager=
if [ "${1:-}" = --window-manager ]; then
  manager=openbox
  shift
elif [ -n "${SEA_X_WINDOW_MANAGER:-}" ]; then
  # A test that needs what a window manager does (placing and framing windows) names one.
  manager=$SEA_X_WINDOW_MANAGER
fi
numberFile=$(mktemp)
# -displayfd: the server picks a free display itself and says which, so parallel starts never race.
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$numberFile" 2>/dev/null &
server=$!
managerPid=
trap 'kill $managerPid $server 2>/dev/null' EXIT
for _ in $(seq 1 200); do
  [ -s "$numberFile" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
number=$(head -n1 "$numberFile")
rm -f "$numberFile"
if [ -z "$number" ]; then
  echo "own-x-server.sh: the virtual X server did not start" >&2
  exit 1
fi
if [ -n "$manager" ]; then
  DISPLAY=":$number" "$manager" --sm-disable >/dev/null 2>&1 &
  managerPid=$!
  # The manager is up once it has claimed the screen (its check window on the root window).
  for _ in $(seq 1 200); do
    DISPLAY=":$number" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$managerPid" 2>/dev/null || break
    sleep 0.05
  done
  if ! DISPLAY=":$number" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "own-x-server.sh: the window manager ($manager) did not start" >&2
    exit 1
  fi
fi
DISPLAY=":$number" "$@"
status=$?
kill $managerPid 2>/dev/null
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
