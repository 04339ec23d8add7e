#!/usr/bin/env bash
# Runs the web display's own browser end-to-end test (CTest "web_e2e", label browser) against
# varo-demo:   run.sh PATH/TO/varo-demo SCREENSHOT.png
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
demo="$(realpath "$1")"; shot="$(realpath -m "$2")"
mkdir -p "$(dirname "$shot")"
exec bash "$here/run-test.sh" demo.test.mjs "$demo" "$shot"
