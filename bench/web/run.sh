#!/usr/bin/env bash
# The web display's benchmark: headless Chromium (Debian's) clicking in varo-demo over loopback.
# Needs the build (varo-demo) and scripts/setup.d/web.sh (playwright-core). Prints the median
# click round trip, its ratio to an empty input POST measured in the same run, and the state bytes
# of the 10,000-row list view.
#   bench/web/run.sh [BUILD_DIR] [CLICKS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
cd "$root/tests/web-e2e"
exec node bench.mjs "$build/programs/varo_demo/varo-demo" "${2:-200}"
