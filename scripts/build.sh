#!/usr/bin/env bash
# Configures and builds the project in ./build (or $VARO_BUILD_DIR). Builds take a machine-wide lock
# so that parallel work on this two-core machine never runs two compilations at once.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VARO_BUILD_DIR:-$root/build}"
jobs="${VARO_JOBS:-2}"
exec 9>/tmp/varo-build.lock
flock 9
# VARO_TARGETS="a b" builds only those targets (and what they need), for quick work on one area.
# Configure every time (cheap): folders added since the last build are picked up.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
if [ -n "${VARO_TARGETS:-}" ]; then
  # shellcheck disable=SC2086
  cmake --build "$build" -j"$jobs" --target $VARO_TARGETS
else
  cmake --build "$build" -j"$jobs"
fi
