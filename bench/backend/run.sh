#!/usr/bin/env bash
# Backend benchmarks: realtime_latency and rest_overhead (bench/run.sh protocol:
# `--list` names them, a name runs only that one).
set -euo pipefail
if [[ ${1:-} == --list ]]; then
  printf '%s\n' realtime_latency rest_overhead
  exit 0
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here/../../backend/local"
exec ./node_modules/.bin/tsx bench/benchmarks.ts "$@"
