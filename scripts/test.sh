#!/usr/bin/env bash
# Installs everything, builds, and runs every test (unit, database, fuzz smoke, browser), then the
# whole suite again built with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/test-sanitizers.sh). Fails when either run fails; both always run.
#
#   VARO_WERROR=ON   warnings are errors in both builds (.ci/run sets it)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
for setup in scripts/setup.d/*.sh; do
  [ -e "$setup" ] || continue
  echo "== $setup"
  . "$setup"
done
bash scripts/build.sh ${VARO_WERROR:+-DVARO_WERROR="$VARO_WERROR"}
build="${VARO_BUILD_DIR:-$root/build}"
status=0
echo "== tests"
ctest --test-dir "$build" --output-on-failure -j2 || status=1
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/test-sanitizers.sh || status=1
exit "$status"
