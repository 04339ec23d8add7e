#!/usr/bin/env bash
# Installs what is needed, builds, and runs the example application (examples/orders).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh
build="${VARO_BUILD_DIR:-$root/build}"
"$build/programs/varo_model/varo-model" build examples/orders/model.yaml -o examples/orders/varo.dmd
"$build/programs/varo_model/varo-model" dump examples/orders/varo.dmd --resolved
