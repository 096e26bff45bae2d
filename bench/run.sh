#!/usr/bin/env bash
# `make bench [BENCH=<name>]`: runs every benchmark group (bench/<group>/run.sh), or only the
# benchmark called <name>. Each benchmark prints one line:
#   bench <name>: <ratio>x (<ours> vs <baseline>)
# where the baseline is measured in the same run and lower is better for us.
set -euo pipefail
cd "$(dirname "$0")/.."
only=${1:-}
found=0
for group in bench/*/run.sh; do
  [[ -f $group ]] || continue
  if [[ -n $only ]]; then
    # A group lists the benchmarks it owns with --list.
    bash "$group" --list | grep -qx "$only" || continue
  fi
  found=1
  bash "$group" ${only:+"$only"}
done
if [[ -n $only && $found -eq 0 ]]; then
  echo "bench: no benchmark named '$only'" >&2
  exit 1
fi
