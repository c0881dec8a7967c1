#!/usr/bin/env bash
# The capture latency probe and its peers in one Wine session, on one display:
# Zelmora.exe from the "capture" command to a finished full-screen PNG, and to
# the drag overlay's first paint, against ImageMagick reading the same screen
# (`import -window root png:FILE` and `import -window root rgb:/dev/null`).
# The peers are timed from the shell because Wine cannot wait on a Unix
# process. Run from the repository after building the windows preset:
#   bench/capture_latency.sh [runs]
set -euo pipefail
runs=${1:-20}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin="$root/build/windows/bin"
[ -x "$bin/zm_capture_latency_probe.exe" ] || {
  echo "build it first: cmake --build --preset windows --target zm_capture_latency_probe" >&2
  exit 1
}

cd "$bin"
"$root/scripts/with-wine.sh" bash -c '
  set -u
  runs=$1
  out=$(mktemp)
  wine zm_capture_latency_probe.exe "$runs" | tee "$out"
  # The peers, median and p90 of the same number of runs (milliseconds).
  stats() { sort -n | awk "{v[NR]=\$1} END {m = NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2;
                                   p = int(0.9 * NR + 0.999999); printf \"%.2f %.2f\", m, v[p]}"; }
  time_runs() {
    for _ in $(seq "$runs"); do
      s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N)
      echo "scale=3; ($e - $s) / 1000000" | bc
    done | stats
  }
  file=$(mktemp --suffix=.png)
  read -r png_med png_p90 < <(time_runs import -window root "png:$file")
  read -r rgb_med rgb_p90 < <(time_runs import -window root rgb:/dev/null)
  rm -f "$file"
  echo "peer: import -window root png:FILE          median $png_med ms  p90 $png_p90 ms"
  echo "peer: import -window root rgb:/dev/null     median $rgb_med ms  p90 $rgb_p90 ms"
  zm_png=$(sed -n "s/.*png_median_ms=\([0-9.]*\).*/\1/p" "$out")
  zm_drag=$(sed -n "s/.*drag_median_ms=\([0-9.]*\).*/\1/p" "$out")
  echo "ratio PNG (Zelmora / import):   $(echo "scale=2; $zm_png / $png_med" | bc)x  (goal <= 2x)"
  echo "ratio drag (Zelmora / import):  $(echo "scale=2; $zm_drag / $rgb_med" | bc)x  (goal <= 2x)"
  rm -f "$out"
' _ "$runs"
