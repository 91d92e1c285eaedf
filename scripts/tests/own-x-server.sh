#!/usr/bin/env bash
# Runs a test on a virtual X server of its own. A test that gives its input through the X server
# (XTest) moves the server's one pointer and keyboard focus: two such tests side by side on one
# server would click into each other's windows.
set -uo pipefail
numberFile=$(mktemp)
# -displayfd: the server picks a free display itself and says which, so parallel starts never race.
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$numberFile" 2>/dev/null &
server=$!
for _ in $(seq 1 200); do
  [ -s "$numberFile" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
number=$(head -n1 "$numberFile")
rm -f "$numberFile"
if [ -z "$number" ]; then
  echo "own-x-server.sh: the virtual X server did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
# A test that needs what a window manager does (placing and framing windows, mapping them again)
# names one; the test itself waits until it has taken the screen.
manager=""
if [ -n "${SEA_X_WINDOW_MANAGER:-}" ]; then
  DISPLAY=":$number" "$SEA_X_WINDOW_MANAGER" >/dev/null 2>&1 &
  manager=$!
fi
DISPLAY=":$number" "$@"
status=$?
[ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
