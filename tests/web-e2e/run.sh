#!/usr/bin/env bash
# Runs the browser end-to-end tests (CTest "web_e2e", label browser). Exits 77 (skipped) when
# Node.js, Chromium or the npm packages are missing; scripts/setup.d/web.sh installs them.
#   run.sh PATH/TO/varo-demo SCREENSHOT.png
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
demo="$(realpath "$1")"; shot="$(realpath -m "$2")"
chromium="${VARO_CHROMIUM:-/usr/bin/chromium}"
if ! command -v node >/dev/null || [ ! -x "$chromium" ]; then
  echo "skipped: node or $chromium is missing (scripts/setup.d/web.sh installs them)"
  exit 77
fi
if [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "skipped: playwright-core is not installed in $here (scripts/setup.d/web.sh runs npm ci)"
  exit 77
fi
mkdir -p "$(dirname "$shot")"
cd "$here"
exec node demo.test.mjs "$demo" "$shot"
