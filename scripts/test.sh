#!/usr/bin/env bash
# Installs everything, builds, and runs every test (unit, database, fuzz smoke, browser); with
# VARO_SANITIZERS=1 the whole suite again built with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/test-sanitizers.sh). Fails when either run fails.
#
#   VARO_WERROR=ON   warnings are errors in both builds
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
# The sanitizer run is a second phase on request (VARO_SANITIZERS=1; .ci/run asks for it).
if [ "${VARO_SANITIZERS:-0}" = 1 ]; then
  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  bash scripts/test-sanitizers.sh || status=1
fi
exit "$status"
