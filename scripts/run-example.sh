#!/usr/bin/env bash
# Installs what is needed, builds, and runs the example application (examples/orders).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh
build="${VARO_BUILD_DIR:-$root/build}"
"$build/programs/varo_model/varo-model" build examples/orders/model.yaml -o examples/orders/varo.dmd
# Until the application exists, open the example's edit forms in the form previewer.
"$build/programs/varo_model/varo-model" preview examples/orders/varo.dmd
