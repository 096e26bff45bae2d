#!/usr/bin/env bash
# Backend benchmarks (bench/run.sh protocol: `--list` names them, a name runs only that
# one). Each starts a throwaway local backend on 127.0.0.1 and is cut off after
# BENCH_BACKEND_TIMEOUT seconds (default 300).
#   realtime_latency  committed row → supabase-js callback, vs a LISTEN/NOTIFY round trip
#   rest_overhead     the 500-job list through REST, vs the same query in SQL
#   realtime_fanout   200 tabs, 100 changes/s for 60 s: p99 delivery vs a 250 ms budget
set -euo pipefail
names=(realtime_latency rest_overhead realtime_fanout)
if [[ ${1:-} == --list ]]; then
  printf '%s\n' "${names[@]}"
  exit 0
fi
only=${1:-}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"
status=0
for name in "${names[@]}"; do
  [[ -z $only || $only == "$name" ]] || continue
  timeout --kill-after=10 "${BENCH_BACKEND_TIMEOUT:-300}" \
    ../../node_modules/.bin/tsx "${name//_/-}.ts" || status=$?
done
exit $status
