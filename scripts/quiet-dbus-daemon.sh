#!/usr/bin/env bash
# The private session bus's daemon for dbus-run-session (--dbus-daemon=this script). Started by
# root, dbus-daemon tries to raise its open-file limit to 65536 and, where the system does not
# allow it (a container, a hard limit below that), warns "Failed to set fd limit to 65536" on
# every start: a session bus for two programs needs no such limit, so that one line is dropped.
# Everything else the daemon writes passes through.
exec 2> >(
  # The filter keeps none of the daemon's other descriptors open: dbus-run-session reads the
  # bus address from one of them until it closes.
  for path in /proc/self/fd/*; do
    n=${path##*/}
    if [ "$n" -gt 2 ]; then exec {n}>&-; fi
  done
  exec grep --line-buffered -v 'Failed to set fd limit to' >&2
)
exec dbus-daemon "$@"
