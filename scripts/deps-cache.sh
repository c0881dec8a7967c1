#!/bin/sh
# Prints the folder that holds the third-party builds for the Windows target.
# scripts/setup.sh fills it and cmake/ZelmoraDeps.cmake reads it; both ask this
# script, so a hand-run `cmake --preset windows` finds what set-up built.
#   $ZELMORA_DEPS_CACHE  when set, names the folder itself
#   otherwise            $XDG_CACHE_HOME/zelmora-deps, or ~/.cache/zelmora-deps
# POSIX sh on purpose: CMake runs it with plain `sh`.
set -eu

if [ -n "${ZELMORA_DEPS_CACHE:-}" ]; then
  printf '%s\n' "$ZELMORA_DEPS_CACHE"
  exit 0
fi

# The XDG base-directory rules ignore a relative XDG_CACHE_HOME.
case ${XDG_CACHE_HOME:-} in
  /*) base=$XDG_CACHE_HOME ;;
  *)
    if [ -z "${HOME:-}" ]; then
      echo "deps-cache.sh: none of ZELMORA_DEPS_CACHE, an absolute XDG_CACHE_HOME or HOME is set" >&2
      exit 1
    fi
    base=$HOME/.cache
    ;;
esac
printf '%s\n' "${base%/}/zelmora-deps"
