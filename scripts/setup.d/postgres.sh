# Starts the throw-away PostgreSQL cluster that the database tests run against, and exports
# VARO_TEST_PG with its connection string (sourced by scripts/test.sh under set -euo pipefail).
#
# The cluster "varotest" listens on 127.0.0.1 only (port $VARO_PG_PORT, default 55432) and holds one
# role and one database, both "varo_test". The role's password is drawn once per cluster, kept in
# a root-only file next to its configuration, and exported in this shell's environment. Needs root
# (it acts as the postgres user); without root, or without the server packages, it does nothing and
# the PostgreSQL tests skip.
varo_pg_setup() {
  local port="${VARO_PG_PORT:-55432}" cluster="varotest" version
  if ! command -v pg_lsclusters >/dev/null 2>&1 || ! command -v pg_createcluster >/dev/null 2>&1; then
    echo "postgres: server packages missing; PostgreSQL tests will skip" >&2
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "postgres: not root; PostgreSQL tests will skip" >&2
    return 0
  fi
  version="$(ls /usr/lib/postgresql | sort -n | tail -n1)"
  if ! pg_lsclusters -h | awk -v v="$version" -v c="$cluster" '$1==v && $2==c {f=1} END {exit !f}'; then
    pg_createcluster "$version" "$cluster" -p "$port" \
      -- --auth-local=peer --auth-host=scram-sha-256 >/dev/null
    # Loopback only; durability is not needed for a throw-away test cluster.
    mkdir -p "/etc/postgresql/$version/$cluster/conf.d"
    cat >"/etc/postgresql/$version/$cluster/conf.d/varo-test.conf" <<CONF
listen_addresses = '127.0.0.1'
fsync = off
synchronous_commit = off
full_page_writes = off
CONF
  fi
  port="$(pg_lsclusters -h | awk -v v="$version" -v c="$cluster" '$1==v && $2==c {print $3}')"
  if ! pg_lsclusters -h | awk -v v="$version" -v c="$cluster" '$1==v && $2==c && $4=="online" {f=1} END {exit !f}'; then
    mkdir -p /var/run/postgresql && chown postgres:postgres /var/run/postgresql
    pg_ctlcluster "$version" "$cluster" start
  fi
  # The password is drawn once per cluster and kept in a root-only file beside it, so that shells
  # sourcing this at the same time agree on it (a fresh one each time broke the others' setting).
  local password pwfile="/etc/postgresql/$version/$cluster/varo-test.password"
  if [ -s "$pwfile" ]; then
    password="$(cat "$pwfile")"
  else
    password="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)"
    (umask 077 && printf '%s' "$password" >"$pwfile")
  fi
  runuser -u postgres -- psql -q -p "$port" -d postgres -v ON_ERROR_STOP=1 -v pw="$password" <<'SQL' >/dev/null
SELECT NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'varo_test') AS need_role \gset
\if :need_role
CREATE ROLE varo_test LOGIN;
\endif
ALTER ROLE varo_test PASSWORD :'pw';
SELECT NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = 'varo_test') AS need_db \gset
\if :need_db
CREATE DATABASE varo_test OWNER varo_test;
\endif
SQL
  export VARO_TEST_PG="Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=$port;Database=varo_test;Uid=varo_test;Pwd=$password;UseDeclareFetch=1;Fetch=100"
  echo "postgres: cluster $version/$cluster online on 127.0.0.1:$port"
}
varo_pg_setup
unset -f varo_pg_setup
