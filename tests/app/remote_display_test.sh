#!/usr/bin/env bash
# --allow-remote in varo and varo-demo: listening on every address (0.0.0.0), a client that reaches
# the machine by its network address and names that address in Host gets past the Host check (401,
# no token yet), while a Host naming anything else is refused (403); without the option varo
# refuses the address.
#   remote_display_test.sh VARO VARO_DEMO
set -u
varo="$1"; demo="$2"
address="$(ip -4 -o addr show scope global 2>/dev/null | awk '{print $4}' | cut -d/ -f1 | head -n1)"
if [ -z "$address" ]; then echo "no non-loopback address on this machine"; exit 77; fi
work="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts a program in the background; prints the port of its display once it is announced.
start() {
  local out="$work/out.$RANDOM"
  "$@" >"$out" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    if grep -q "VARO display: http" "$out"; then
      grep -o "VARO display: http://[^ ]*" "$out" | head -n1 | sed -E 's|.*:([0-9]+)/.*|\1|'
      return 0
    fi
    sleep 0.1
  done
  echo "no display announced by $*:" >&2; cat "$out" >&2
  return 1
}

status() { curl -s -o /dev/null -w '%{http_code}' --max-time 10 "$@"; }

check() {
  local name="$1" port="$2"
  [ "$(status "http://$address:$port/")" = 401 ] || fail "$name: a client naming $address:$port is not let past the Host check"
  [ "$(status -H "Host: evil.example:$port" "http://$address:$port/")" = 403 ] || fail "$name: a foreign Host is not refused"
  [ "$(status "http://127.0.0.1:$port/")" = 401 ] || fail "$name: the loopback name is not let past the Host check"
}

port="$(start "$demo" --no-browser --address 0.0.0.0 --port 0 --allow-remote)" || exit 1
check varo-demo "$port"

if "$varo" --no-browser --listen 0.0.0.0:0 "$work/none.dmd" >"$work/refused" 2>&1; then
  fail "varo: a non-loopback address without --allow-remote was accepted"
fi
grep -q -- "--allow-remote" "$work/refused" || fail "varo: the refusal does not name --allow-remote"
# The model file is missing: the program waits with its box on the display meanwhile.
port="$(start "$varo" --no-browser --allow-remote --listen 0.0.0.0:0 "$work/none.dmd")" || exit 1
check varo "$port"

[ "$failures" = 0 ] && echo "remote display: all checks passed"
exit $((failures > 0))
