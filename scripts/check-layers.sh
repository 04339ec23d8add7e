#!/usr/bin/env bash
# Layer check: fails when a source file under src/ uses a library, or a layer inside a library, that
# its own may not use: by including one of its headers or by declaring one of its types ahead
# (`struct BatchSession;` in a data tool would hide a dependency on the application). Run by CTest
# ("layer_check"); `--self-test` proves that each kind of breach is caught.
#
#   check-layers.sh [src-dir]     (default: the src/ folder next to this script)
#   check-layers.sh --self-test
#
# Which library a file belongs to is read from the CMakeLists.txt files (add_library and
# target_sources), so the check follows the build: two libraries sharing a folder (the data tools
# and their dialogs) are told apart, and a source file that no library builds is an error. A header
# belongs to the library of its source of the same name; a header with no source to the highest
# library built in its folder.
set -euo pipefail

# ---- the layer order, written once ----------------------------------------------------------
# Each library with the libraries of ours it may use besides itself, lowest first. A library built
# under src/ but missing here fails the check.
declare -A uses=(
  [varo_sys]=""                                   # platform services: nothing of ours
  [varo_core]="varo_sys"                          # the engine: no window
  [varo_model_source]="varo_core varo_sys"        # the readable model source (YAML)
  [varo_win]="varo_sys"                           # the windowing layer: no knowledge of the model
  [varo_web_protocol]="varo_win varo_sys"         # the display's pure parts
  [varo_web]="varo_web_protocol varo_win varo_sys"  # the browser display
  [varo_forms]="varo_core varo_win varo_sys"      # the generated forms
  [varo_tools_data]="varo_core varo_sys"          # the data tools without a window
  [varo_tools]="varo_tools_data varo_forms varo_core varo_win varo_sys"  # their dialogs
  [varo_vellum_protocol]=""                       # the report program's protocol lines
  [varo_modeltool]="varo_model_source varo_forms varo_web varo_web_protocol varo_core varo_win varo_sys"
  [varo_app]="varo_tools varo_tools_data varo_forms varo_vellum_protocol varo_web varo_web_protocol varo_core varo_win varo_sys"
  [varo_serve]="varo_app varo_tools varo_tools_data varo_forms varo_web varo_web_protocol varo_core varo_win varo_sys"
)
# The order of the libraries, lowest first (a header with no source of its own goes to the last of
# its folder's libraries in this order).
order=(varo_sys varo_core varo_model_source varo_win varo_web_protocol varo_web varo_forms varo_tools_data
       varo_tools varo_vellum_protocol varo_modeltool varo_app varo_serve)
# Layers inside a library, by folder, lowest first; each may use the ones before it.
# The engine, a one-way stack: expr declares what it needs of a record (expr/expression_record.h)
# and records implements it.
core_layers=(config values model db expr records)
# The forms: templates, then the dialog base and window manager, the record list boxes, the view,
# lookup, find and expand windows, the edit form, and the previewer at the top of forms/.
forms_layers=(templates dialogs lists windows edit .)
# Types a lower layer names ahead on purpose, as "layer:Type" with the reason. The model keeps its
# compiled expressions as opaque pointers that expr/ makes through ModelExpressionCompiler.
declare -A ahead_allowed=([core/model:TExpression]=1)
# ---------------------------------------------------------------------------------------------

src=""
declare -A lib_of=()    # file (relative to src) -> library
declare -A unit_of=()   # file -> layer unit: a library, or core/FOLDER, or forms/FOLDER
declare -A defined_in=()  # type name -> the units that define it (space-separated)

# Prints "library<TAB>file" for every source that an add_library or target_sources call under
# src/ names, file relative to src.
cmake_sources() {
  local list dir
  while IFS= read -r -d '' list; do
    dir="$(dirname "${list#"$src"}")"; dir="${dir#/}"
    awk -v dir="$dir" '
      { sub(/#.*/, ""); text = text " " $0 }
      END {
        while (match(text, /(add_library|target_sources)[ \t]*\(/)) {
          text = substr(text, RSTART + RLENGTH)
          close_at = index(text, ")")
          if (close_at == 0) break
          n = split(substr(text, 1, close_at - 1), word, /[ \t]+/)
          lib = ""
          for (i = 1; i <= n; i++) {
            if (word[i] == "") continue
            if (lib == "") { lib = word[i]; continue }
            if (word[i] ~ /\$\{/) continue
            if (word[i] ~ /\.(cpp|cc|c|h)$/) print lib "\t" (dir == "" || dir == "." ? "" : dir "/") word[i]
          }
          text = substr(text, close_at + 1)
        }
      }' "$list"
  done < <(find "$src" -name CMakeLists.txt -print0)
}

declare -A rank=() core_rank=() forms_rank=() verdict=()
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done
for i in "${!core_layers[@]}"; do core_rank[${core_layers[$i]}]=$i; done
for i in "${!forms_layers[@]}"; do forms_rank[${forms_layers[$i]}]=$i; done

# Sets `unit` to the layer unit of a file of library $1 at path $2: a library, or its layer inside one.
unit_for() {
  local lib="$1" file="$2" folder
  case "$lib" in
    varo_core) unit="core/${file%%/*}" ;;
    varo_forms)
      folder="${file#forms/}"
      if [[ "$folder" == */* ]]; then unit="forms/${folder%%/*}"; else unit="forms/."; fi ;;
    *) unit="$lib" ;;
  esac
}

library_of_unit() {  # sets `lib` to the library of unit $1
  case "$1" in core/*) lib=varo_core ;; forms/*) lib=varo_forms ;; *) lib="$1" ;; esac
}

# Succeeds when unit $1 may use unit $2 (answers are kept: the check asks the same pairs often).
may_use() {
  local from="$1" to="$2" from_lib to_lib lib answer=1
  if [ -n "${verdict[$from>$to]+set}" ]; then return "${verdict[$from>$to]}"; fi
  library_of_unit "$from"; from_lib="$lib"
  library_of_unit "$to"; to_lib="$lib"
  if [ "$from" = "$to" ]; then
    answer=0
  elif [ "$from_lib" != "$to_lib" ]; then
    case " ${uses[$from_lib]} " in *" $to_lib "*) answer=0 ;; esac
  elif [ "$from_lib" = varo_core ]; then
    [ "${core_rank[${to#core/}]:-99}" -le "${core_rank[${from#core/}]:--1}" ] && answer=0
  else
    [ "${forms_rank[${to#forms/}]:-99}" -le "${forms_rank[${from#forms/}]:--1}" ] && answer=0
  fi
  verdict[$from>$to]=$answer
  return "$answer"
}

describe() {  # a unit in words
  case "$1" in
    core/*) echo "${1#core/}/ of varo_core" ;;
    forms/.) echo "the top of forms/ (varo_forms)" ;;
    forms/*) echo "forms/${1#forms/}/ of varo_forms" ;;
    *) echo "$1" ;;
  esac
}

check() {
  src="$(cd "$1" && pwd)"
  lib_of=(); unit_of=(); defined_in=(); verdict=()
  local failures=0 lib file folder stem best unit

  # Every library built under src/ needs a place in the order.
  declare -A unplaced=()
  while IFS=$'\t' read -r lib file; do
    if [ -z "${uses[$lib]+set}" ] || [ -z "${rank[$lib]+set}" ]; then
      if [ -z "${unplaced[$lib]+set}" ]; then
        echo "layer check: library $lib has no place in the layer order (scripts/check-layers.sh)"
        failures=$((failures + 1))
        unplaced[$lib]=1
      fi
      continue
    fi
    [ -e "$src/$file" ] || continue  # a generated source
    lib_of[$file]="$lib"
  done < <(cmake_sources)

  # Sources that no library builds, and headers, which follow their sources or their folder.
  declare -A folder_lib=()
  for file in "${!lib_of[@]}"; do
    folder="$(dirname "$file")"
    best="${folder_lib[$folder]:-}"
    if [ -z "$best" ] || [ "${rank[${lib_of[$file]}]}" -gt "${rank[$best]}" ]; then
      folder_lib[$folder]="${lib_of[$file]}"
    fi
  done
  while IFS= read -r -d '' file; do
    file="${file#"$src"/}"
    case "$file" in
      *.cpp | *.cc | *.c)
        if [ -z "${lib_of[$file]+set}" ]; then
          echo "layer check: $file is built by no library (its folder's CMakeLists.txt)"
          failures=$((failures + 1))
        fi ;;
      *)
        stem="${file%.*}"
        lib=""
        for best in cpp cc c; do [ -n "${lib_of[$stem.$best]+set}" ] && lib="${lib_of[$stem.$best]}"; done
        [ -z "$lib" ] && lib="${folder_lib[$(dirname "$file")]:-}"
        if [ -z "$lib" ]; then
          echo "layer check: $file belongs to no library (no library builds a source in its folder)"
          failures=$((failures + 1))
          continue
        fi
        lib_of[$file]="$lib" ;;
    esac
  done < <(find "$src" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' \) -print0)
  for file in "${!lib_of[@]}"; do unit_for "${lib_of[$file]}" "$file"; unit_of[$file]="$unit"; done

  # The types each unit defines (class, struct or union with a body or a base), for the names
  # declared ahead.
  local name
  while IFS=: read -r file name; do
    file="${file#"$src"/}"
    [ -n "${unit_of[$file]+set}" ] || continue
    unit="${unit_of[$file]}"
    case " ${defined_in[$name]:-} " in *" $unit "*) ;; *) defined_in[$name]="${defined_in[$name]:-} $unit" ;; esac
  done < <(grep -rEo --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
             '^[[:space:]]*(template[[:space:]]*<[^>]*>[[:space:]]*)?(class|struct|union)[[:space:]]+([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*(final[[:space:]]*)?[:{]' "$src" \
           | sed -E 's/^([^:]*):.*(class|struct|union)[[:space:]]+([A-Za-z_][A-Za-z0-9_]*).*/\1:\3/')

  local target used
  # Includes of our headers (one grep over the tree: a process per file is slow).
  while IFS= read -r line; do
    file="${line%%:*}"; file="${file#"$src"/}"
    [ -n "${unit_of[$file]+set}" ] || continue
    target="${line#*\"}"; target="${target%%\"*}"
    [ -n "${unit_of[$target]+set}" ] || continue  # a system, third-party or generated header
    unit="${unit_of[$file]}"; used="${unit_of[$target]}"
    if ! may_use "$unit" "$used"; then
      echo "layer check: $file ($(describe "$unit")) includes $target ($(describe "$used"))"
      failures=$((failures + 1))
    fi
  done < <(grep -rEHo --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.c' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$src")
  # Types declared ahead: refused when only units this one may not use define them.
  local ok owner owners
  while IFS=: read -r file name; do
    file="${file#"$src"/}"
    [ -n "${unit_of[$file]+set}" ] || continue
    [ -n "${defined_in[$name]:-}" ] || continue  # a type of a third-party library
    unit="${unit_of[$file]}"
    [ -n "${ahead_allowed[$unit:$name]+set}" ] && continue
    ok=0; owners=""
    for owner in ${defined_in[$name]}; do
      if may_use "$unit" "$owner"; then ok=1; break; fi
      owners="$owners $(describe "$owner")"
    done
    if [ "$ok" -eq 0 ]; then
      echo "layer check: $file ($(describe "$unit")) declares $name ahead, a type of${owners}"
      failures=$((failures + 1))
    fi
  done < <(grep -rEHo --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.c' \
             '(^|[;{[:space:]])(class|struct|union)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*;' "$src" \
           | sed -E 's/^([^:]*):.*(class|struct|union)[[:space:]]+([A-Za-z_][A-Za-z0-9_]*).*/\1:\3/')

  # The ODBC headers define BOOL, HWND, DWORD... as the windowing layer does: db/*.cpp alone
  # include them (headers and callers above use db/odbc_types.h).
  while IFS= read -r line; do
    file="${line%%:*}"; file="${file#"$src"/}"
    case "$file" in db/*.cpp) continue ;; esac
    echo "layer check: $file includes an ODBC header (${line#*<}; only db/*.cpp may)"
    failures=$((failures + 1))
  done < <(grep -rEHo --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.c' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(sql|sqlext|sqltypes|sqlucode)\.h>' "$src")

  if [ "$failures" -ne 0 ]; then
    echo "layer check: $failures violation(s)"
    return 1
  fi
  echo "layer check: every include and every type declared ahead follows the layer order"
}

# ---- self-test: a small tree that passes, then one breach of each kind added to it -------------
self_test() {
  local tmp
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' RETURN
  mkdir -p "$tmp"/{sys,config,model,records,expr,win,web,forms/dialogs,forms/edit,tools/import,app}
  printf 'add_library(varo_sys STATIC)\nadd_library(varo_core STATIC)\n' >"$tmp/CMakeLists.txt"
  printf 'target_sources(varo_sys PRIVATE s.cpp)\n' >"$tmp/sys/CMakeLists.txt"
  local f
  for f in config model records expr; do
    printf 'target_sources(varo_core PRIVATE  # the engine\n  %s.cpp\n)\n' "${f:0:1}" >"$tmp/$f/CMakeLists.txt"
  done
  printf 'add_library(varo_win STATIC w.cpp)\n' >"$tmp/win/CMakeLists.txt"
  printf 'add_library(varo_web_protocol STATIC p.cpp)\nadd_library(varo_web STATIC x.cpp ${GENERATED})\n' \
    >"$tmp/web/CMakeLists.txt"
  printf 'add_library(varo_forms STATIC\n  dialogs/d.cpp\n  edit/e.cpp)\n' >"$tmp/forms/CMakeLists.txt"
  printf 'add_library(varo_tools_data STATIC)\nadd_library(varo_tools STATIC)\n' >"$tmp/tools/CMakeLists.txt"
  printf 'target_sources(varo_tools_data PRIVATE run.cpp)\ntarget_sources(varo_tools PRIVATE wizard.cpp)\n' \
    >"$tmp/tools/import/CMakeLists.txt"
  printf 'add_library(varo_app STATIC batch.cpp)\n' >"$tmp/app/CMakeLists.txt"
  printf '#include "sys/s.h"\n' >"$tmp/sys/s.cpp"; : >"$tmp/sys/s.h"
  printf '#include "sys/s.h"\n' >"$tmp/config/c.cpp"; : >"$tmp/config/c.h"
  printf '#include "config/c.h"\nstruct TExpression;\nstruct Entity {};\n' >"$tmp/model/m.h"
  printf '#include "model/m.h"\n' >"$tmp/model/m.cpp"
  printf '#include "expr/e.h"\n#include <vector>\nclass TDBRecord {};\n' >"$tmp/records/r.h"; : >"$tmp/records/r.cpp"
  printf '#include "model/m.h"\nstruct TExpression {};\nclass ExpressionRecord {};\n' >"$tmp/expr/e.h"; : >"$tmp/expr/e.cpp"
  printf '#include "sys/s.h"\nstruct HWND__;\nclass Window final {};\n' >"$tmp/win/w.h"; : >"$tmp/win/w.cpp"
  printf '#include "win/w.h"\n' >"$tmp/web/p.cpp"; : >"$tmp/web/x.cpp"; : >"$tmp/web/page.h"
  printf '#include "records/r.h"\n#include "win/w.h"\nclass TBaseDlg {};\n' >"$tmp/forms/dialogs/d.h"
  : >"$tmp/forms/dialogs/d.cpp"; : >"$tmp/forms/edit/e.h"
  printf '#include "forms/dialogs/d.h"\nclass TEditDlg : public TBaseDlg {};\n' >"$tmp/forms/edit/e.cpp"
  printf '#include "records/r.h"\nclass TDBRecord;\nnamespace varo { struct Entity; }\n' >"$tmp/tools/import/run.h"
  : >"$tmp/tools/import/run.cpp"
  printf '#include "tools/import/run.h"\n#include "forms/dialogs/d.h"\n' >"$tmp/tools/import/wizard.cpp"
  printf '#include "tools/import/wizard.h"\nstruct BatchSession {};\n' >"$tmp/app/batch.h"; : >"$tmp/app/batch.cpp"
  : >"$tmp/tools/import/wizard.h"
  check "$tmp" >/dev/null || { echo "self-test: a clean tree was refused:"; check "$tmp"; return 1; }

  # Each breach: "file|text appended to it". The file is restored after each.
  local breaches=(
    'config/c.cpp|#include "model/m.h"'                  # a lower core layer up
    'model/m.cpp|#include "expr/e.h"'                    # the model up to the expressions
    'expr/e.cpp|#include "records/r.h"'                  # the expressions up to the record engine
    'expr/e.h|class TDBRecord;'                          # the record engine's type named ahead
    'records/r.cpp|#include "win/w.h"'                   # the engine to a window
    'win/w.cpp|#include "config/c.h"'                    # the windowing layer to the engine
    'web/p.cpp|#include "web/page.h"'                    # the pure display parts to the server
    'forms/dialogs/d.cpp|  #  include "forms/edit/e.h"'  # a forms layer up
    'forms/dialogs/d.cpp|#include "app/batch.h"'         # forms to the application
    'tools/import/run.cpp|#include "tools/import/wizard.h"'  # data tool to its dialog, same folder
    'tools/import/run.h|struct BatchSession;'            # a type of the application named ahead
    'records/r.h|class TBaseDlg;'                        # a window type named ahead in the engine
    'forms/dialogs/d.h|namespace varo { class TEditDlg; }'  # a higher forms layer's type
    'config/c.h|struct Entity;'                          # a higher core layer's type
    'records/r.h|#include <sql.h>'                       # the ODBC header outside db/*.cpp
  )
  local bad path text saved
  for bad in "${breaches[@]}"; do
    path="${bad%%|*}"; text="${bad#*|}"
    saved="$(cat "$tmp/$path")"
    printf '%s\n' "$text" >>"$tmp/$path"
    if check "$tmp" >/dev/null; then
      echo "self-test: not caught: $path with $text"
      return 1
    fi
    printf '%s\n' "$saved" >"$tmp/$path"
  done
  # A source no library builds, and a library outside the order.
  : >"$tmp/tools/import/stray.cpp"
  if check "$tmp" >/dev/null; then echo "self-test: a source built by no library was not caught"; return 1; fi
  rm "$tmp/tools/import/stray.cpp"
  printf 'add_library(varo_misspelt STATIC w2.cpp)\n' >>"$tmp/win/CMakeLists.txt"; : >"$tmp/win/w2.cpp"
  if check "$tmp" >/dev/null; then echo "self-test: a library outside the order was not caught"; return 1; fi
  echo "layer check self-test: violations are caught"
}

if [ "${1:-}" = "--self-test" ]; then
  self_test
else
  check "${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)}"
fi
