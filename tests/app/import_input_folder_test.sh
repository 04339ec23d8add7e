#!/usr/bin/env bash
# varo import: a template's relative input file is taken from the application folder, as the
# import wizard takes it, wherever the template lies; a template kept elsewhere with its input
# file beside it (and none of that name in the application folder) still finds it there.
#   import_input_folder_test.sh VARO VARO_MODEL
set -u
varo="$(realpath "$1")"; tool="$(realpath "$2")"
command -v sqlite3 >/dev/null || { echo "sqlite3 missing"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

app="$work/app"; templates="$work/templates"; mkdir -p "$app" "$templates"
cat >"$app/shop.yaml" <<'YAML'
name: shop
entities:
  - name: Products
    title: Product
    attributes:
      - {name: Code, label: Code, sqlType: VARCHAR(8), key: true, mandatory: true}
      - {name: Name, label: Name, sqlType: VARCHAR(40)}
YAML
"$tool" build "$app/shop.yaml" -o "$app/shop.dmd" >/dev/null || { echo "FAIL build"; exit 1; }
printf '[Network]\nDriver=SQLite3\nDatabase=shop\n' >"$app/shop.INI"
sqlite3 -batch "$app/shop.db" "CREATE TABLE Products (Code VARCHAR(8) NOT NULL PRIMARY KEY, Name VARCHAR(40));"
template() {
  printf '<WizardTemplate>\nName="Products"\nInputFilename="%s"\nOutputTable="Products"\nFieldSeperator=,\nFieldNames=1\nValidateRelatedRecords=0\nSkipRows=0\n<WizardField>\nName="Code"\nMappedTo="Code"\n</WF>\n<WizardField>\nName="Name"\nMappedTo="Name"\n</WF>\n</WT>\n' "$1"
}
count() { sqlite3 -batch "$app/shop.db" "SELECT COUNT(*) FROM Products"; }

# The input in the application folder, the template elsewhere.
printf 'Code,Name\nA1,Tea\nA2,Coffee\n' >"$app/in_app.csv"
template in_app.csv >"$templates/from_app.tpl"
cd "$work"
"$varo" import "$app/shop.dmd" "$templates/from_app.tpl" >"$work/out" 2>&1 || fail "input in the application folder not found: $(cat "$work/out")"
[ "$(count)" = 2 ] || fail "the application folder's input was not imported ($(count) rows)"

# Only beside the template: still found there.
printf 'Code,Name\nB1,Milk\n' >"$templates/beside.csv"
template beside.csv >"$templates/beside.tpl"
"$varo" import "$app/shop.dmd" "$templates/beside.tpl" >"$work/out" 2>&1 || fail "input beside the template not found: $(cat "$work/out")"
[ "$(count)" = 3 ] || fail "the input beside the template was not imported ($(count) rows)"

[ "$failures" = 0 ] && echo "import input folder: all checks passed"
exit $((failures > 0))
