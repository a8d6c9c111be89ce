#!/usr/bin/env bash
# The committed .clang-format over the C++ sources, with the clang-format
# version that scripts/setup.sh installs (another version formats
# differently).
#   scripts/format.sh --check [FILE...]   lists the files that differ; fails if any
#   scripts/format.sh --apply [FILE...]   formats them in place
# Without FILEs: every tracked .cpp/.hpp of runtime/, models/, tests/, tools/
# and bench/, except the files a generator writes (first line "// Generated
# by ..."): they stay as their generator writes them, and tests compare them
# with its output.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/written_sources.sh
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
mode=${1:-}
case "$mode" in
  --check | --apply) shift ;;
  *) echo "usage: scripts/format.sh --check|--apply [FILE...]" >&2; exit 2 ;;
esac
if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "format: $CLANG_FORMAT not found (scripts/setup.sh installs it)" >&2
  exit 2
fi

files=()
if [ "$#" -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(written_sources < <(git ls-files -- 'runtime/*.cpp' 'runtime/*.hpp' 'models/*.cpp' 'models/*.hpp' \
             'tests/*.cpp' 'tests/*.hpp' 'tools/*.cpp' 'tools/*.hpp' 'bench/*.cpp' 'bench/*.hpp'))
fi
[ "${#files[@]}" -gt 0 ] || exit 0

if [ "$mode" = --apply ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P 4 "$CLANG_FORMAT" -i --style=file
  exit 0
fi

# --check: one line per file that differs, then a count. --dry-run prints a
# "code should be clang-formatted" error at each place that differs.
differ=$(printf '%s\0' "${files[@]}" |
  { xargs -0 "$CLANG_FORMAT" --style=file --dry-run -Werror 2>&1 || true; } |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$differ" ]; then
  echo "$differ"
  echo "format: $(echo "$differ" | wc -l) of ${#files[@]} files differ from .clang-format;" \
       "scripts/format.sh --apply formats them" >&2
  exit 1
fi
echo "format: ${#files[@]} files checked, none changed"
