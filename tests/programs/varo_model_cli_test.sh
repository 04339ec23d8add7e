#!/usr/bin/env bash
# The model tool from the command line: build, check, dump round trip, eval, preview, exit codes.
#   varo_model_cli_test.sh VARO_MODEL SOURCE_DIR
set -u
tool="$1"; src="$2"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
failures=0; passed=0
check() {  # check NAME EXPECTED_RC EXPECTED_STDOUT -- command...
  local name="$1" rc_want="$2" out_want="$3"; shift 4
  local out rc
  out="$("$@" 2>"$work/stderr")"; rc=$?
  if [ "$rc" != "$rc_want" ] || [ "$out" != "$out_want" ]; then
    echo "FAIL $name: rc=$rc (want $rc_want) stdout='$out' (want '$out_want') stderr='$(cat "$work/stderr")'"
    failures=$((failures + 1))
  else
    passed=$((passed + 1))
  fi
}
dmd="$work/orders.dmd"
"$tool" build "$src/examples/orders/model.yaml" -o "$dmd" >/dev/null || { echo "FAIL build"; exit 1; }
"$tool" dump "$dmd" > "$work/dump.yaml"
"$tool" build "$work/dump.yaml" -o "$work/again.dmd" >/dev/null
cmp -s "$dmd" "$work/again.dmd" && passed=$((passed + 1)) || { echo "FAIL dump/build round trip"; failures=$((failures + 1)); }

E=(eval "$dmd")
check "arithmetic" 0 "7.50" -- "$tool" "${E[@]}" OrderLines 'Quantity * UnitPrice' Quantity=3 UnitPrice=2.50 --type 'NUMERIC(12,2)'
check "integer wins" 0 "18" -- "$tool" "${E[@]}" Products 'UnitPrice * 2' UnitPrice=9.99
check "real comparison" 0 "1" -- "$tool" "${E[@]}" Products '1 = 1.0'
check "text comparison" 0 "1" -- "$tool" "${E[@]}" Products "'10' < '9'"
check "like" 0 "0" -- "$tool" "${E[@]}" Products "'abc' LIKE 'A%'"
check "date function" 0 "6" -- "$tool" "${E[@]}" Orders "DAYOFWEEK('2024-03-15')"
check "add to date" 0 "2024-03-02" -- "$tool" "${E[@]}" Orders "ADDTODATE('2024-01-31', 0, 1, 0)"
check "varchar cut" 0 "abc" -- "$tool" "${E[@]}" Orders "'abcdef'" --type 'VARCHAR(3)'
check "query on a database" 0 "X42" -- "$tool" "${E[@]}" Orders "UCASE('x') || QUERY('SELECT 41 + 1')" --connect "Driver=SQLite3;Database=$work/query.db"
check "divide by zero" 1 "?" -- "$tool" "${E[@]}" Orders '7 / 0'
check "compile error" 2 "" -- "$tool" "${E[@]}" Orders 'x IN (1,)'
check "unknown entity" 2 "" -- "$tool" "${E[@]}" Nobody '1'
check "bad model" 1 "" -- "$tool" check "$work/stderr"
printf 'KXDM1.\0\0\x01\x0a' > "$work/trunc.dmd"
check "truncated model" 1 "" -- "$tool" check "$work/trunc.dmd"
grep -q "Invalid DMD file format!" "$work/stderr" && passed=$((passed + 1)) || { echo "FAIL truncated message"; failures=$((failures + 1)); }

# preview: the example's forms on the headless display, written as text.
expect_in() {  # expect_in NAME FILE PATTERN
  grep -qF -- "$3" "$2" && passed=$((passed + 1)) || { echo "FAIL $1: no '$3'"; failures=$((failures + 1)); }
}
"$tool" preview "$dmd" --text > "$work/all.txt" 2>"$work/stderr" || { echo "FAIL preview rc"; failures=$((failures + 1)); }
expect_in "preview customer" "$work/all.txt" 'window "Customer"'
expect_in "preview tabs" "$work/all.txt" 'SysTabControl32 #21000'
expect_in "preview order lines" "$work/all.txt" 'window "Order Line"'
"$tool" preview "$dmd" Orders --text > "$work/one.txt" 2>"$work/stderr"
expect_in "preview one" "$work/one.txt" 'window "Order"'
[ "$(grep -c '^window' "$work/one.txt")" = 1 ] && passed=$((passed + 1)) || { echo "FAIL preview one window"; failures=$((failures + 1)); }
check "preview unknown entity" 1 "" -- "$tool" preview "$dmd" Nobody --text
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
