#!/usr/bin/env bash
# Shell benchmarks against WebKitGTK's MiniBrowser on the same page, measured in the same run:
#   bench shell_cold_start: cold start to the page's first script
#   bench ipc_raw_bytes:    a 300 MiB raw-byte invoke vs the same bytes fetched from the page server
#   bench shell_memory:     resident memory of the shell and its web processes after boot
# Needs build/release/corvane, Xvfb and the e2e node modules (tsx). `--list` names them.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
if [[ ${1:-} == --list ]]; then
  printf '%s\n' shell_cold_start ipc_raw_bytes shell_memory
  exit 0
fi
cd "$root/e2e"
exec npx tsx "$here/shell_bench.ts" "$@"
