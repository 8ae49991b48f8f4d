#!/usr/bin/env bash
# Installs, from Debian packages, whatever the build needs and this machine lacks. Safe to run again.
set -euo pipefail
need=()
have() { command -v "$1" >/dev/null 2>&1; }
pkg_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
have g++ || need+=(g++)
have cmake || need+=(cmake)
have ninja || need+=(ninja-build)
have clang++ || need+=(clang)
pkg_installed libgtest-dev || need+=(libgtest-dev)
pkg_installed libgmock-dev || need+=(libgmock-dev)
pkg_installed libbenchmark-dev || need+=(libbenchmark-dev)
pkg_installed libclang-rt-14-dev || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
