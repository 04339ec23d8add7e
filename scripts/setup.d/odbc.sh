# Registers the ODBC drivers the program and the tests use, when Debian's packages have not done so
# already (sourced by scripts/test.sh; idempotent and quick).
varo_register_odbc_driver() {
  local name="$1" library="$2"
  if odbcinst -q -d -n "$name" >/dev/null 2>&1; then return 0; fi
  local path
  path="$(ls /usr/lib/*/odbc/"$library" /usr/lib/odbc/"$library" 2>/dev/null | head -n1 || true)"
  if [ -z "$path" ]; then
    echo "odbc: driver library $library not found; $name not registered" >&2
    return 0
  fi
  local template
  template="$(mktemp)"
  printf '[%s]\nDescription=%s\nDriver=%s\nSetup=%s\n' "$name" "$name ODBC driver" "$path" "$path" >"$template"
  odbcinst -i -d -f "$template" >/dev/null
  rm -f "$template"
  echo "odbc: registered driver $name ($path)"
}
if command -v odbcinst >/dev/null 2>&1; then
  varo_register_odbc_driver "SQLite3" "libsqlite3odbc.so"
  varo_register_odbc_driver "PostgreSQL Unicode" "psqlodbcw.so"
else
  echo "odbc: odbcinst missing; drivers not checked" >&2
fi
unset -f varo_register_odbc_driver
