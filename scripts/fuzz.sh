#!/usr/bin/env bash
# Runs one of the engine's fuzzers (DunmereUI/fuzz) for a while.
#
#   scripts/fuzz.sh [--merge] TARGET SECONDS [libFuzzer arguments...]
#
# Builds the fuzz preset (clang 14, libFuzzer, AddressSanitizer, UBSan), then
# runs build/fuzz/bin/TARGET on a working corpus in build/fuzz/work/TARGET,
# seeded from DunmereUI/fuzz/corpus/TARGET (the source corpus is only read),
# with a one-second limit per input (slow inputs are findings too) and 2 GiB
# of memory. Findings land in build/fuzz/artifacts/TARGET/. At the end it
# prints the command, the duration and the number of executions.
#
# --merge: afterwards, fold the working corpus's new coverage back into the
# source corpus (only inputs that add coverage, as libFuzzer's merge picks
# them), for committing.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

die() { printf 'fuzz.sh: %s\n' "$*" >&2; exit 2; }

merge=
positional=()
while [ $# -gt 0 ]; do
  case $1 in
    --merge) merge=1; shift ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) positional+=("$1"); shift ;;
  esac
done
[ ${#positional[@]} -ge 2 ] || die "usage: scripts/fuzz.sh [--merge] TARGET SECONDS [libFuzzer arguments...]"
target=${positional[0]}
seconds=${positional[1]}
extra=("${positional[@]:2}")
[[ $seconds =~ ^[0-9]+$ ]] || die "SECONDS must be a whole number, not '$seconds'"
source_corpus=DunmereUI/fuzz/corpus/$target
[ -d "$source_corpus" ] || die "no corpus folder $source_corpus (is '$target' a fuzzer of DunmereUI/fuzz?)"

# The set-up only when the fuzz toolchain is missing: it costs nothing then,
# but a full set-up check is slower than a short run.
if ! command -v clang++-14 >/dev/null ||
   ! compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null ||
   ! command -v llvm-symbolizer-14 >/dev/null; then
  bash scripts/setup.sh >/dev/null
fi

jobs=$(nproc 2>/dev/null || echo 2)
# Other builds of this tree (test.sh, run.sh) take the same lock.
mkdir -p build
(
  flock 9
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --target "$target" -j "$jobs"
) 9>build/.lock

binary=build/fuzz/bin/$target
work=build/fuzz/work/$target
artifacts=build/fuzz/artifacts/$target
mkdir -p "$work" "$artifacts"
# Seeds the working corpus; what earlier runs found there stays.
cp -n "$source_corpus"/* "$work"/ 2>/dev/null || true

# Symbolized reports from the sanitizers.
export ASAN_OPTIONS=${ASAN_OPTIONS:-symbolize=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-14 || true)}

command=("$binary" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048
         -artifact_prefix="$artifacts/" -print_final_stats=1 "${extra[@]}" "$work")
log=build/fuzz/$target.log
printf 'fuzz.sh: %s\n' "${command[*]}"
# Findings of this run are the artifacts newer than this mark.
mark=build/fuzz/$target.started
touch "$mark"
start=$(date +%s.%N)
status=0
"${command[@]}" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
end=$(date +%s.%N)

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
[ -n "$executions" ] || executions=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
findings=$(find "$artifacts" -type f -newer "$mark" | sort)

# Folding back: libFuzzer's merge keeps every input that adds a feature (hit
# counts included), which is hundreds; the source corpus should stay at tens.
# So a merge on code edges alone proposes candidates, each candidate's own
# edges are read from a merge of it alone, and a greedy cover picks the few
# that add at least two edges to what the source corpus already reaches.
fold_back() {
  local scratch=build/fuzz/merge/$target
  rm -rf "$scratch"
  mkdir -p "$scratch/candidates" "$scratch/empty" "$scratch/one" "$scratch/edges"
  "$binary" -merge=1 -use_counters=0 -timeout=1 -rss_limit_mb=2048 "$scratch/candidates" "$source_corpus" "$work" \
    >"$scratch/merge.log" 2>&1 || { tail -n 5 "$scratch/merge.log"; return 1; }
  local file name
  for file in "$source_corpus"/* "$scratch/candidates"/*; do
    name=$(basename "$file")
    [ -e "$scratch/edges/$name" ] && continue
    # A merge copies what it keeps into its first folder: empty it each time.
    rm -f "$scratch/one"/* "$scratch/empty"/* "$scratch/control"
    cp "$file" "$scratch/one/"
    "$binary" -merge=1 -timeout=1 -rss_limit_mb=2048 -merge_control_file="$scratch/control" \
      "$scratch/empty" "$scratch/one" >/dev/null 2>&1 || true
    sed -n 's/^COV [0-9]* //p' "$scratch/control" >"$scratch/edges/$name"
  done
  /usr/bin/python3 - "$source_corpus" "$scratch" <<'PY'
import os, shutil, sys
source, scratch = sys.argv[1], sys.argv[2]
edges = {n: set(open(os.path.join(scratch, "edges", n)).read().split()) for n in os.listdir(os.path.join(scratch, "edges"))}
kept = set(os.listdir(source))
covered = set().union(*(edges.get(n, set()) for n in kept))
rest = {n: e - covered for n, e in edges.items() if n not in kept}
added = []
while rest:
    best = max(sorted(rest), key=lambda n: len(rest[n]))
    # Inputs adding one edge each are most of the candidates and little of
    # the coverage: left out.
    if len(rest[best]) < 2:
        break
    covered |= rest.pop(best)
    added.append(best)
    rest = {n: e - covered for n, e in rest.items()}
for n in added:
    shutil.copy(os.path.join(scratch, "candidates", n), os.path.join(source, n))
print(f"fuzz.sh: merge: {len(added)} inputs added to {source}, {len(kept) + len(added)} in all, {len(covered)} edges")
PY
}

if [ -n "$merge" ] && [ "$status" = 0 ]; then
  fold_back
fi

printf '\nfuzz.sh: command:    %s\n' "${command[*]}"
printf 'fuzz.sh: duration:   %s s\n' "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", b - a }')"
printf 'fuzz.sh: executions: %s\n' "${executions:-unknown}"
printf 'fuzz.sh: corpus:     %s files in %s\n' "$(find "$work" -type f | wc -l)" "$work"
if [ -n "$findings" ]; then
  printf 'fuzz.sh: findings:\n%s\n' "$(sed 's/^/  /' <<<"$findings")"
fi
if [ "$status" != 0 ]; then
  printf 'fuzz.sh: the fuzzer stopped with status %s\n' "$status"
fi
exit "$status"
