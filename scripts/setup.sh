#!/usr/bin/env bash
# Installs the packages the build and the tests need (Debian).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev python3 ca-certificates \
  libhdf5-dev hdf5-tools python3-h5py
