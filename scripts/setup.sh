#!/usr/bin/env bash
# Installs the packages the build and the tests need (Debian): only those
# that are missing, so that a machine that has them all needs no network.
# The formatter and the linter are pinned to one version (scripts/format.sh,
# scripts/tidy.sh call the versioned binaries): another version formats
# differently.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
packages=(cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev python3 ca-certificates
          libhdf5-dev hdf5-tools python3-h5py libeigen3-dev
          clang-format-14 clang-tidy-14)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then missing+=("$p"); fi
done
if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: every package the build needs is installed"
  exit 0
fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
