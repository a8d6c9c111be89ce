#!/usr/bin/env bash
# Records the checksums of the four deliverables' results that their
# end-to-end test compares (tests/deliverables/checksums.txt): builds them in
# the optimised tree build-release, runs each as a user does (the generator
# writes the model data file into a fresh directory, the program runs there)
# and writes one line per TMD dataset or group, listing and progress file.
# Run it only when a change is meant to change results, and commit the new
# file on its own with the reason; the file's header names the compiler and
# flags the sums hold for (other compilers or flags may change the last bits).
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${TNET_RELEASE_TREE:-build-release}
cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release -DTNET_BENCHMARKS=OFF >/dev/null
cmake --build "$tree" -j4 --target ashvel brimot cordane dulmar modelgen >/dev/null
tree=$(cd "$tree" && pwd)  # the programs run in other directories

cache() { sed -n "s/^$1:[A-Z]*=//p" "$tree/CMakeCache.txt"; }
compiler=$(cache CMAKE_CXX_COMPILER)
flags="$(cache CMAKE_CXX_FLAGS) $(cache CMAKE_CXX_FLAGS_RELEASE)"
global=$(sed -n 's/^add_compile_options(\(-Wall.*\))$/\1/p' CMakeLists.txt)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$work/checksums.txt"
{
  echo "# Checksums of the deliverables' results: scripts/record_checksums.sh writes"
  echo "# this file and tests/deliverables/checksums.py compares each run with it."
  echo "# They hold for the tree that recorded them, built as below; another"
  echo "# compiler, its version, other flags or another kind of machine may change"
  echo "# the last bits of results and so these sums."
  echo "#   compiler: $(readlink -f "$compiler"): $("$compiler" --version | head -1)"
  echo "#   build:    CMAKE_BUILD_TYPE=Release, flags:${flags% } $global"
  echo "#   machine:  $(uname -m)"
} >"$out"
for name in ashvel brimot cordane dulmar; do
  dir="$work/$name"
  mkdir "$dir"
  "$tree/tools/modelgen/modelgen" --mdb "$dir" "$name" >/dev/null
  (cd "$dir" && "$tree/models/$name" >listing.txt)
  /usr/bin/python3 tests/deliverables/checksums.py print "$dir" "$name" >>"$out"
done
cp "$out" tests/deliverables/checksums.txt
echo "wrote tests/deliverables/checksums.txt"
