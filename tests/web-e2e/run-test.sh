#!/usr/bin/env bash
# Runs one browser end-to-end test script of this folder with Node.js:
#   run-test.sh NAME.test.mjs [ARGS...]
# Exits 77 (skipped) when Node.js, Chromium or the npm packages are missing; scripts/setup.d/web.sh
# installs them. Paths among ARGS are passed on as given (use absolute paths).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
script="$1"; shift
chromium="${VARO_CHROMIUM:-/usr/bin/chromium}"
if ! command -v node >/dev/null || [ ! -x "$chromium" ]; then
  echo "skipped: node or $chromium is missing (scripts/setup.d/web.sh installs them)"
  exit 77
fi
if [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "skipped: playwright-core is not installed in $here (scripts/setup.d/web.sh runs npm ci)"
  exit 77
fi
cd "$here"
exec node "$script" "$@"
