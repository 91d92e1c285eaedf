#!/usr/bin/env bash
# The private bus of scripts/run.sh: its daemon's open-file-limit warning is the one line dropped,
# every other line of the daemon still reaches the user, and the bus works.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
wrapper="$here/quiet-dbus-daemon.sh"
fail=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A stand-in daemon that writes the warning, another warning and its arguments.
mkdir -p "$work/bin"
cat >"$work/bin/dbus-daemon" <<'STANDIN'
#!/bin/sh
echo "dbus-daemon[7]: [session uid=0 pid=7] org.freedesktop.DBus.Error.AccessDenied: Failed to set fd limit to 65536: Operation not permitted" >&2
echo "dbus-daemon[7]: Unknown element in configuration file" >&2
echo "started with: $*"
STANDIN
chmod +x "$work/bin/dbus-daemon"
PATH="$work/bin:$PATH" timeout 30 "$wrapper" --session --nofork >"$work/out" 2>"$work/err"
rc=$?
# The filter ends after the daemon: wait for its last line (bounded).
for _ in $(seq 50); do grep -q "Unknown element" "$work/err" && break; sleep 0.1; done
if [ "$rc" -ne 0 ]; then echo "FAIL: the wrapper ended with $rc"; fail=1; fi
if [ "$(cat "$work/out")" != "started with: --session --nofork" ]; then
  echo "FAIL: the daemon's output or arguments changed: $(cat "$work/out")"; fail=1
fi
if [ "$(cat "$work/err")" != "dbus-daemon[7]: Unknown element in configuration file" ]; then
  echo "FAIL: the daemon's messages should be all but the fd-limit line, were:"; cat "$work/err"; fail=1
fi

# The real daemon through dbus-run-session, as run.sh starts it: the bus answers and the user
# reads only what the program wrote.
if command -v dbus-run-session >/dev/null && command -v dbus-send >/dev/null; then
  timeout 60 dbus-run-session --dbus-daemon="$wrapper" -- sh -c \
    'dbus-send --session --dest=org.freedesktop.DBus --print-reply / org.freedesktop.DBus.GetId >/dev/null && echo program-said >&2' \
    2>"$work/err2"
  rc=$?
  if [ "$rc" -ne 0 ]; then echo "FAIL: the private bus did not answer (exit $rc; 124 is the 60 s deadline)"; fail=1; fi
  if [ "$(cat "$work/err2")" != "program-said" ]; then
    echo "FAIL: the private bus wrote more than the program did:"; cat "$work/err2"; fail=1
  fi
else
  echo "dbus-run-session or dbus-send is missing: only the filter was checked"
fi
exit "$fail"
