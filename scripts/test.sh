#!/usr/bin/env bash
# Installs and builds whatever is missing, then runs every test: the native
# ones directly, the UI engine's again under AddressSanitizer and UBSan
# (build/native-asan, tests named asan/...), and the Windows ones under Wine
# (private prefix, private Xvfb), in one CTest run so there is one summary at
# the end.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

bash scripts/setup.sh >/dev/null

jobs=$(nproc 2>/dev/null || echo 2)
# scripts/run.sh may be building the same tree at the same moment: one build
# at a time.
mkdir -p build
(
  flock 9
  cmake --preset native >/dev/null
  cmake --build --preset native -j "$jobs"
  cmake --preset native-asan >/dev/null
  cmake --build --preset native-asan -j "$jobs"
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$jobs"
) 9>build/.lock

all=build/all
mkdir -p "$all"
cat > "$all/CTestTestfile.cmake" <<CT
# Every build's tests in one run.
subdirs("$here/build/native")
subdirs("$here/build/native-asan")
subdirs("$here/build/windows")
CT

exec scripts/with-wine.sh ctest --test-dir "$all" --output-on-failure -j "$jobs" "$@"
