#!/usr/bin/env bash
# Installs and builds whatever is missing and starts Zelmora under Wine.
# Arguments are passed to Zelmora.exe (for example /start, /uninst, --lang ko).
# The Wine prefix persists between runs, so preferences survive; when there is
# no DISPLAY a private Xvfb is started, and later runs (such as /uninst) reuse it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

bash scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows --target Zelmora >/dev/null

export WINEPREFIX=${ZELMORA_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/zelmora/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
state="$WINEPREFIX/.zelmora-xvfb"

xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  if [ -f "$state" ] && read -r disp pid < "$state" && kill -0 "$pid" 2>/dev/null; then
    export DISPLAY=$disp
  else
    for n in $(seq 50 150); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { disp=":$n"; break; }
    done
    Xvfb "$disp" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${disp#:}" ] && break; sleep 0.1; done
    echo "$disp $xvfb_pid" > "$state"
    export DISPLAY=$disp
    echo "Zelmora runs on the virtual display $disp (screenshot: DISPLAY=$disp import -window root shot.png)" >&2
  fi
fi
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    wineserver -w 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    rm -f "$state"
  fi
}
trap cleanup EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Preparing the Wine prefix $WINEPREFIX (first run only)..." >&2
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi

wine "$here/build/windows/bin/Zelmora.exe" "$@"
