#!/usr/bin/env bash
# Installs what is needed, builds, and runs the example application (examples/orders) with varo.
#   bash scripts/run-example.sh           the example on SQLite (orders.db beside the model)
#   bash scripts/run-example.sh --login   the same model with logins (examples/orders/login;
#                                         users ADMIN, CLERK, GUEST, ... with their names as passwords)
# The first run asks "No database found" and creates the database from varo.sql and utables.sql;
# later runs start straight away. Further arguments go to varo (for instance --no-browser).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
folder=examples/orders
if [ "${1:-}" = "--login" ]; then
  shift
  folder=examples/orders/login
fi
bash scripts/install-deps.sh
VARO_TARGETS="${VARO_TARGETS:-varo varo-model report_plugin}" bash scripts/build.sh
build="${VARO_BUILD_DIR:-$root/build}"
model="$(mktemp)"
trap 'rm -f "$model"' EXIT
cp examples/orders/model.yaml "$model"
if [ "$folder" = examples/orders/login ]; then
  # The same model with logins: one more option after the model's own.
  cat examples/orders/login/login-options.yaml >>"$model"
fi
"$build/programs/varo_model/varo-model" build "$model" -o "$folder/varo.dmd"
# The example report plug-in: FUNCTION CustomerReport writes reports/CustomerReport.pdf.
cp "$build/examples/report_plugin/report.so" "$folder/report.so"
exec "$build/programs/varo/varo" "$folder/varo.dmd" "$@"
