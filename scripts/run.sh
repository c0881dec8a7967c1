#!/usr/bin/env bash
# Installs and builds whatever is missing and starts Zelmora under Wine.
# Arguments are passed to Zelmora.exe (for example /start, /uninst, --lang ko).
# The Wine prefix persists between runs, so preferences survive; when there is
# no DISPLAY a private Xvfb is started, and later runs (such as /uninst) reuse it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

# shellcheck source=scripts/xvfb.sh
. scripts/xvfb.sh

bash scripts/setup.sh >/dev/null
# scripts/test.sh may be building the same tree at the same moment: one build
# at a time (the lock is not held past the build, so Wine never inherits it).
mkdir -p build
(
  flock 9
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target Zelmora >/dev/null
) 9>build/.lock

export WINEPREFIX=${ZELMORA_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/zelmora/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
state="$WINEPREFIX/.zelmora-xvfb"

xvfb_pid=
xvfb_display=
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    wineserver -w 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    # Forget the display only while it is still the one remembered.
    if [ "$(cat "$state" 2>/dev/null)" = "$xvfb_display" ]; then rm -f "$state"; fi
  fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  # A later command (such as /uninst from another terminal) must reach the
  # instance on the display it runs on: reuse the remembered display as long
  # as an X server answers there.
  disp=
  if [ -f "$state" ]; then read -r disp _ <"$state" || true; fi
  if [ -n "$disp" ] && display_alive "$disp"; then
    export DISPLAY=$disp
  else
    start_xvfb 1920x1080x24 || exit 1
    echo "$xvfb_display" >"$state"
    export DISPLAY=$xvfb_display
    echo "Zelmora runs on the virtual display $DISPLAY (screenshot: DISPLAY=$DISPLAY import -window root shot.png)" >&2
  fi
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Preparing the Wine prefix $WINEPREFIX (first run only)..." >&2
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi

wine "$here/build/windows/bin/Zelmora.exe" "$@"
