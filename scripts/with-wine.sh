#!/usr/bin/env bash
# Runs a command with a private, throw-away Wine prefix and a private Xvfb, so
# Windows tests never touch the user's own prefix, display or registry.
#   scripts/with-wine.sh COMMAND [ARG ...]
set -euo pipefail

# shellcheck source=scripts/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

prefix=$(mktemp -d /tmp/zelmora-wine.XXXXXX)
xvfb_pid=
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$prefix"
}
trap cleanup EXIT

start_xvfb 1280x800x24 || exit 1

export WINEPREFIX="$prefix" DISPLAY="$xvfb_display" WINEDEBUG=-all
# No Mono or Gecko installer dialogs: nothing here needs them and nothing could download them.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wineboot -i >/dev/null 2>&1 || true
wineserver -w

status=0
"$@" || status=$?
exit $status
