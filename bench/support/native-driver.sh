#!/usr/bin/env bash
# native-driver.sh <folder>/<target>: builds one native benchmark driver and prints its path.
# The drivers are built in the release tree that `make build` made (the program's own
# optimisation and build settings), or in the tree CORVANE_BENCH_BUILD names, as it is configured.
set -euo pipefail
relative=$1
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${CORVANE_BENCH_BUILD:-$root/build/release}"
if [[ ! -f $build/build.ninja ]]; then
  echo "bench: no configured build in $build (run make build first, or make bench)" >&2
  exit 1
fi
if ! log=$(cmake --build "$build" --target "$(basename "$relative")" -j 2 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
echo "$build/$relative"
