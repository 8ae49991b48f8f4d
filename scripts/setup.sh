#!/usr/bin/env bash
# Installs, from Debian packages, whatever the build needs and this machine lacks. Safe to run again.
# `setup.sh windows` adds what the Windows build needs: the mingw-w64 compilers, Wine and GoogleTest's
# sources; `setup.sh bench` adds valgrind, for counting instructions
# (bench/framework/destroy-instructions.sh).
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
if [ "${1-}" = windows ]; then
  have x86_64-w64-mingw32-g++-posix || need+=(g++-mingw-w64-x86-64)
  pkg_installed wine64 || need+=(wine64)
  pkg_installed googletest || need+=(googletest)
fi
if [ "${1-}" = bench ]; then
  have valgrind || need+=(valgrind)
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
