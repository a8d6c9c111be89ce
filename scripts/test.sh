#!/usr/bin/env bash
# Builds the runtime, the tools and the tests, and runs every test: the
# Debug tree first, then the deliverables' end-to-end runs from the
# optimised tree build-release (the tree that ./run builds).
set -euo pipefail
cd "$(dirname "$0")/.."
# The include order of runtime/ against docs/architecture.md, and no FATAL
# ERROR but through fatal(), first: it is cheap and names the offending line.
python3 scripts/check_layers.py
# The sources against the committed .clang-format (clang-format-14).
scripts/format.sh --check

# The Debug tree links the test executables with link-time optimisation
# (TNET_ODR_CHECK): two different definitions of one name in one test
# executable fail the build. Benchmarks measure only in the optimised tree,
# which builds them below.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug -DTNET_WERROR=ON -DTNET_ODR_CHECK=ON -DTNET_BENCHMARKS=OFF
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)")

echo "=== the deliverables end to end, and the benchmarks built (optimised build)"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTNET_BENCHMARKS=ON
cmake --build build-release -j"$(nproc)" --target test_deliverables benchmarks
(cd build-release && ctest -L deliverables --output-on-failure -j"$(nproc)")

# Last, clang-tidy's bugprone and performance checks over the tree, from the
# Debug tree's compile commands: about 14 processor minutes (README).
echo "=== clang-tidy"
JOBS="$(nproc)" scripts/tidy.sh
