#!/usr/bin/env bash
# Installs everything, builds, and runs every test (unit, database, fuzz smoke, browser).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
for setup in scripts/setup.d/*.sh; do
  [ -e "$setup" ] || continue
  echo "== $setup"
  . "$setup"
done
bash scripts/build.sh
build="${VARO_BUILD_DIR:-$root/build}"
ctest --test-dir "$build" --output-on-failure -j2
