#!/usr/bin/env bash
# Layer check: fails when a source file under src/ includes a header of a folder that its layer
# may not use. Run by CTest ("layer_check"); `--self-test` proves that a violation is caught.
#
#   check-layers.sh [src-dir]     (default: the src/ folder next to this script)
#   check-layers.sh --self-test
set -euo pipefail

# ---- the layer order, written once ----------------------------------------------------------
# The core, lowest first: each folder may include the folders before it. records and expr call
# each other, the one mutual pair.
core=(sys config values model db records expr)
mutual="records:expr expr:records"
# Above the core, each folder with what it may include besides itself ("core" = all of the above).
declare -A upper=(
  [win]="sys"                    # the windowing layer: of ours only the platform services
  [web]="sys win"                # the browser display of the windowing layer
  [forms]="core win"             # the generated forms
  [tools]="core win forms"       # the data tools
  [modeltool]="core win web forms"  # the model tool with its previewer
  [app]="core win web forms tools"  # the application: everything
  [serve]="core win web forms tools app"  # the team server: starts the application per session
)
# ---------------------------------------------------------------------------------------------

allowed_for() {  # prints the folders that folder $1 may include, or fails for an unknown folder
  local folder="$1" i j
  for i in "${!core[@]}"; do
    if [ "${core[$i]}" = "$folder" ]; then
      for ((j = 0; j <= i; j++)); do printf '%s ' "${core[$j]}"; done
      for pair in $mutual; do
        [ "${pair%%:*}" = "$folder" ] && printf '%s ' "${pair#*:}"
      done
      return 0
    fi
  done
  if [ -n "${upper[$folder]+set}" ]; then
    printf '%s ' "$folder"
    for part in ${upper[$folder]}; do
      if [ "$part" = core ]; then printf '%s ' "${core[@]}"; else printf '%s ' "$part"; fi
    done
    return 0
  fi
  return 1
}

check() {
  local src="$1" failures=0 folder allowed file target
  for dir in "$src"/*/; do
    folder="$(basename "$dir")"
    if ! allowed="$(allowed_for "$folder")"; then
      echo "layer check: src/$folder has no place in the layer order (scripts/check-layers.sh)"
      failures=$((failures + 1))
      continue
    fi
    while IFS= read -r -d '' file; do
      while IFS= read -r target; do
        [ -d "$src/$target" ] || continue  # a system or third-party header
        case " $allowed " in
          *" $target "*) ;;
          *)
            echo "layer check: ${file#"$src"/} includes $target/ (src/$folder may include: $allowed)"
            failures=$((failures + 1))
            ;;
        esac
      done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([A-Za-z0-9_]+)\/.*/\1/p' "$file")
    done < <(find "$dir" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0)
  done
  if [ "$failures" -ne 0 ]; then
    echo "layer check: $failures violation(s)"
    return 1
  fi
  echo "layer check: every include follows the layer order"
}

self_test() {
  local tmp
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' RETURN
  mkdir -p "$tmp/config" "$tmp/model" "$tmp/records" "$tmp/expr" "$tmp/win" "$tmp/web" "$tmp/forms/dialogs"
  printf '#include "config/a.h"\n' >"$tmp/model/m.cpp"
  printf '#include "expr/e.h"\n#include <vector>\n' >"$tmp/records/r.cpp"
  printf '#include "records/r.h"\n' >"$tmp/expr/e.cpp"
  printf '#include "records/r.h"\n#include "win/w.h"\n' >"$tmp/forms/dialogs/d.cpp"
  check "$tmp" >/dev/null || { echo "self-test: a clean tree was refused"; return 1; }
  local bad
  for bad in 'config/c.cpp:#include "model/m.h"' 'win/w.cpp:#include "config/c.h"' 'web/x.cpp:#include "forms/f.h"' \
             'forms/dialogs/x.cpp:  #  include "app/a.h"' 'model/x.h:#include "expr/e.h"'; do
    mkdir -p "$tmp/app"
    printf '%s\n' "${bad#*:}" >"$tmp/${bad%%:*}"
    if check "$tmp" >/dev/null; then
      echo "self-test: not caught: ${bad%%:*} with ${bad#*:}"
      return 1
    fi
    rm -f "$tmp/${bad%%:*}"
    rmdir "$tmp/app"
  done
  mkdir -p "$tmp/misspelt"
  if check "$tmp" >/dev/null; then
    echo "self-test: a folder outside the order was not caught"
    return 1
  fi
  echo "layer check self-test: violations are caught"
}

if [ "${1:-}" = "--self-test" ]; then
  self_test
else
  check "${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)}"
fi
