#!/usr/bin/env bash
# Request floods against varo-demo over loopback with wrk, and the memory left after a
# 1-million-header attack. Prints requests/s and p99 for each case and its ratio to the baseline
# measured in the same run (the smallest embedded file, GET /style.css with the token header).
#   bench/web/flood.sh [VARO_DEMO] [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
demo="${1:-$root/build/programs/varo_demo/varo-demo}"
seconds="${2:-10}"
command -v wrk >/dev/null || { echo "flood.sh: wrk is missing (Debian package wrk)"; exit 77; }
work="$(mktemp -d)"
"$demo" --no-browser >"$work/out" 2>"$work/err" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q "VARO display:" "$work/out" && break; sleep 0.1; done
url="$(grep -o 'http://[^ ]*' "$work/out" | head -n1)"
port="$(echo "$url" | sed -E 's#http://[^:]+:([0-9]+)/.*#\1#')"
token="$(echo "$url" | sed -E 's#.*token=([0-9a-f]+).*#\1#')"
base="http://127.0.0.1:$port"
rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }

cat >"$work/input.lua" <<LUA
wrk.method = "POST"
wrk.body = '{"events":[]}'
wrk.headers["Content-Type"] = "application/json"
wrk.headers["X-Varo-Token"] = "$token"
LUA

# run NAME URL [wrk args]: prints "NAME req/s p99_ms"
run() {
  local name="$1" target="$2"; shift 2
  wrk -t2 -c32 -d"${seconds}s" --latency "$@" "$target" >"$work/wrk" 2>&1 || true
  local rps p99
  rps="$(awk '/Requests\/sec/ {print $2}' "$work/wrk")"
  p99="$(awk '$1 == "99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v/=1000} else if (v ~ /ms$/) sub(/ms/,"",v); else if (v ~ /s$/) {sub(/s/,"",v); v*=1000}; print v}' "$work/wrk")"
  echo "$name ${rps:-0} ${p99:-0}"
}

echo "flood: $demo, ${seconds}s per case, 32 connections"
baseline="$(run baseline "$base/style.css" -H "X-Varo-Token: $token")"
read -r _ brps bp99 <<<"$baseline"
printf '%-22s %10s %9s %8s\n' case "req/s" "p99 ms" "ratio"
printf '%-22s %10.0f %9.2f %8.2f\n' "style.css (baseline)" "$brps" "$bp99" 1
for c in "empty-input|$base/input|-s|$work/input.lua" "state|$base/state|-H|X-Varo-Token: $token" \
         "refused-no-token|$base/state"; do
  IFS='|' read -r name target a b <<<"$c"
  if [ -n "${a:-}" ]; then line="$(run "$name" "$target" "$a" "$b")"; else line="$(run "$name" "$target")"; fi
  read -r _ rps p99 <<<"$line"
  printf '%-22s %10.0f %9.2f %8.2f\n' "$name" "$rps" "$p99" "$(awk -v a="$rps" -v b="$brps" 'BEGIN {print (b > 0 ? a / b : 0)}')"
done

before="$(rss)"
python3 "$root/bench/web/header_attack.py" "$port" 1000000 || true
sleep 1
after="$(rss)"
echo "memory: ${before} kB before the 1-million-header attack, ${after} kB after (growth $((after - before)) kB)"
