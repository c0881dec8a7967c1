# Sourced by scripts/with-wine.sh and scripts/run.sh: starting a private virtual
# display (Xvfb) and checking one.
# shellcheck shell=bash

# display_alive DISPLAY: whether an X server answers on DISPLAY.
display_alive() {
  DISPLAY=$1 xdpyinfo >/dev/null 2>&1
}

# start_xvfb SCREEN: starts Xvfb with one screen of SCREEN (WxHxDEPTH) on a
# display number of its own choosing, and sets xvfb_pid and xvfb_display. Xvfb
# picks the number itself (-displayfd), so two starts at once never collide,
# and it writes the number only once it accepts connections. When it does not
# come up, says so with Xvfb's own words and returns non-zero.
start_xvfb() {
  local screen=$1 dir number=
  dir=$(mktemp -d "${TMPDIR:-/tmp}/zelmora-xvfb.XXXXXX")
  mkfifo "$dir/displayfd"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp \
    3>"$dir/displayfd" </dev/null >"$dir/log" 2>&1 &
  xvfb_pid=$!
  # Xvfb closes the pipe after writing the number; if it ends without writing
  # it (or cannot be started at all), the read sees the end of the pipe.
  read -r -t 30 number <"$dir/displayfd" || true
  if [ -n "$number" ] && kill -0 "$xvfb_pid" 2>/dev/null && display_alive ":$number"; then
    # shellcheck disable=SC2034  # the caller reads it
    xvfb_display=:$number
    rm -rf "$dir"
    return 0
  fi
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  {
    echo "error: the virtual display (Xvfb) did not start${number:+ (it chose :$number, then did not answer)}."
    if [ -s "$dir/log" ]; then
      echo "Xvfb said:"
      sed 's/^/  /' "$dir/log"
    fi
  } >&2
  rm -rf "$dir"
  xvfb_pid=
  return 1
}
