#!/usr/bin/env bash
# Runs a command with a private, throw-away Wine prefix and a private Xvfb, so
# Windows tests never touch the user's own prefix, display or registry.
#   scripts/with-wine.sh COMMAND [ARG ...]
set -euo pipefail

prefix=$(mktemp -d /tmp/zelmora-wine.XXXXXX)
xvfb_pid=
cleanup() {
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT

# A display number nobody uses: the first free one from 90 up.
for n in $(seq 90 190); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done

export WINEPREFIX="$prefix" DISPLAY="$display" WINEDEBUG=-all
# No Mono or Gecko installer dialogs: nothing here needs them and nothing could download them.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wineboot -i >/dev/null 2>&1 || true
wineserver -w

status=0
"$@" || status=$?
exit $status
