#!/usr/bin/env bash
# clang-tidy (the version scripts/setup.sh installs) with the committed
# .clang-tidy over the sources of runtime/, models/ and tools/ and the
# headers they include, from the compile commands of the Debug tree; fails on
# any warning.
#   scripts/tidy.sh [FILE...]    (default: every non-generated source file)
# BUILD (default build) names the tree, JOBS (default 4) the parallel runs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/written_sources.sh
CLANG_TIDY=${CLANG_TIDY:-clang-tidy-14}
BUILD=${BUILD:-build}
JOBS=${JOBS:-4}
if ! command -v "$CLANG_TIDY" >/dev/null; then
  echo "tidy: $CLANG_TIDY not found (scripts/setup.sh installs it)" >&2
  exit 2
fi
if [ ! -f "$BUILD/compile_commands.json" ]; then
  echo "tidy: no $BUILD/compile_commands.json: configure the tree first" \
       "(cmake -S . -B $BUILD -DCMAKE_BUILD_TYPE=Debug)" >&2
  exit 2
fi

files=()
if [ "$#" -gt 0 ]; then
  files=("$@")
else
  # The translation units of the tree, less those a generator writes (tables
  # of numbers, made and checked by their generator).
  mapfile -t files < <(written_sources < <(python3 -c '
import json, os, sys
root = os.getcwd() + "/"
for e in json.load(open(sys.argv[1])):
    f = os.path.relpath(os.path.join(e["directory"], e["file"]), root)
    if f.split("/")[0] in ("runtime", "models", "tools"):
        print(f)' "$BUILD/compile_commands.json" | sort -u))
fi

# One clang-tidy per file; each writes its own log so that the reports of
# parallel runs do not interleave. The compile commands are GCC's: clang
# does not know some of its warning options.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
printf '%s\n' "${files[@]}" | nl -ba -w1 -s' ' |
  xargs -P "$JOBS" -L 1 sh -c \
    '"$0" -p "$1" --quiet --extra-arg=-Wno-unknown-warning-option "$4" >"$2/$3.log" 2>&1 || true' \
    "$CLANG_TIDY" "$BUILD" "$logs"

# A header's findings come once from every file that includes it: each
# finding once, with the repository's paths.
found=$(cat "$logs"/*.log | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' |
  sed "s|^$PWD/||" | sort -u || true)
if [ -n "$found" ]; then
  echo "$found"
  echo "tidy: $(echo "$found" | wc -l) findings in ${#files[@]} files" \
       "(the full report of one file: $CLANG_TIDY -p $BUILD FILE)" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files clean"
