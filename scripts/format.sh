#!/usr/bin/env bash
# Formats the project's C++ sources with clang-format and the root's .clang-format.
#
#   format.sh            formats every tracked .cpp and .h file in place
#   format.sh FILE...    formats those files
#   format.sh --check    changes nothing; lists the files clang-format would change and fails when
#                        there is one (CTest "format_check")
#
# The layout is clang-format 14's (scripts/packages/base.txt installs it); another version may lay
# out some lines differently, so the script refuses to run with one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
tool="${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}"
if [ -z "$tool" ]; then
  echo "format: clang-format is not installed (bash scripts/install-deps.sh installs it)" >&2
  exit 1
fi
version="$("$tool" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')"
if [ "$version" != 14 ]; then
  echo "format: $tool is version ${version:-unknown}; the layout is clang-format 14's" >&2
  exit 1
fi
sources() {
  if [ -d .git ] || git rev-parse --git-dir >/dev/null 2>&1; then
    git ls-files -- '*.cpp' '*.h'
  else
    find src tests programs bench fuzz examples -name '*.cpp' -o -name '*.h' 2>/dev/null
  fi
}
if [ "${1:-}" = "--check" ]; then
  bad=()
  while IFS= read -r f; do
    [ -f "$f" ] || continue
    if ! "$tool" --style=file "$f" | cmp -s - "$f"; then bad+=("$f"); fi
  done < <(sources)
  if [ "${#bad[@]}" -gt 0 ]; then
    printf 'format: not laid out as .clang-format says (run bash scripts/format.sh FILE):\n' >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
  fi
  echo "format: every C++ source is laid out as .clang-format says"
  exit 0
fi
if [ "$#" -gt 0 ]; then
  "$tool" --style=file -i "$@"
else
  sources | while IFS= read -r f; do [ -f "$f" ] && printf '%s\0' "$f"; done | xargs -0 -r "$tool" --style=file -i
fi
