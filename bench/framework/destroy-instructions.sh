#!/usr/bin/env bash
# Instructions per component of destroying an owner of 1,000 and of 10,000 components of each kind,
# counted by callgrind inside DestroyForm only (the library's and the C library's), and their ratio
# (1.00 is flat). Needs valgrind (scripts/setup.sh bench).
#   bench/framework/destroy-instructions.sh [build dir, default build/default]
set -euo pipefail
build="${1:-build/default}"
prog="$build/bench/framework/framework_destroy_count"
[ -x "$prog" ] || { echo "no $prog: build the default preset first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "no valgrind: run scripts/setup.sh bench" >&2; exit 2; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
count() { # kind n -> instructions of the destruction
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect='*DestroyForm*' "$prog" "$1" "$2" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
printf '%-10s %16s %16s %8s\n' kind "per comp. 1,000" "per comp. 10,000" ratio
for kind in plain listening excel workbook worksheet word; do
  "$prog" "$kind" 1 >/dev/null 2>&1 || continue # not in this build
  small=$(count "$kind" 1000)
  large=$(count "$kind" 10000)
  awk -v k="$kind" -v s="$small" -v l="$large" \
    'BEGIN { printf "%-10s %16.1f %16.1f %8.3f\n", k, s / 1000, l / 10000, (l / 10000) / (s / 1000) }'
done
