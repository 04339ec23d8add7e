#!/usr/bin/env bash
# Builds one libFuzzer target with clang (address and undefined-behaviour sanitizers) in
# build-fuzz/ and runs it for a number of seconds on its corpus folder fuzz/corpus/NAME (its starting inputs are
# copied to a scratch folder, so runs never change the repository).
#   scripts/fuzz.sh NAME [SECONDS] [extra libFuzzer flags...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name="$1"; seconds="${2:-20}"; shift; [ $# -gt 0 ] && shift
build="${VARO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
{
  flock 9
  if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DVARO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
      -DCMAKE_C_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer" >/dev/null
  fi
  cmake -S "$root" -B "$build" >/dev/null
  if ! cmake --build "$build" -j2 --target "$name" >"$build/last-build.log" 2>&1; then
    tail -n 40 "$build/last-build.log"
    exit 1
  fi
} 9>/tmp/varo-build.lock
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ -d "$root/fuzz/corpus/$name" ]; then cp -r "$root/fuzz/corpus/$name/." "$work/"; fi
cd "$work"
"$build/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "$@" "$work" \
  2>&1 | tail -n 25
exit "${PIPESTATUS[0]}"
