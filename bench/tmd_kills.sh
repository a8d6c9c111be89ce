#!/usr/bin/env bash
# Kills dulmar before every write of DULMAR.TMD, and ashvel before every
# write to an offset below ASHVEL.TMD's size at its output's start, the
# write after each and every output's first write (picked from a traced
# undisturbed run), each with a whole earlier file of the name in the folder,
# and prints how many kills left the earlier file, a file that reads as it
# is, or one that "h5clear -s --increment=0" recovers, and every failure
# (scripts/tmd_kills.py). Not part of the tests: ashvel's kills take a while.
#
#   bench/tmd_kills.sh [TREE]      (TREE: an optimised tree, build-release)
#
# The tree is built for the programs, the generator and the preloaded
# library: cmake --build build-release --target ashvel dulmar modelgen
# kill_before_write.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tree="$(cd "${1:-$root/build-release}" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/tmd-kills-XXXXXX")"
trap 'rm -rf "$work"' EXIT
status=0
for pair in dulmar:all ashvel:changes; do
  name="${pair%%:*}"
  pick="${pair##*:}"
  mkdir "$work/$name"
  "$tree/tools/modelgen/modelgen" --mdb "$work/$name" "$name" >/dev/null
  /usr/bin/python3 "$root/scripts/tmd_kills.py" --program "$tree/models/$name" --folder "$work/$name" \
    --preload "$tree/tests/libkill_before_write.so" --pick "$pick" --work "$work/$name-runs" \
    --name "${name^^}.TMD" || status=1
  rm -rf "$work/$name-runs"
done
exit $status
