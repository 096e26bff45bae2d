#!/usr/bin/env bash
# Page-server benchmark against WebKitGTK's MiniBrowser, measured in the same run:
#   bench page_asset_throughput: the page fetching a 100 MiB asset from the shell's page server
#                                vs MiniBrowser fetching the same file over http://127.0.0.1
# Needs build/release/corvane (or CORVANE_BINARY), Xvfb and the e2e node modules (tsx).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [[ ${1:-} == --list ]]; then
  printf '%s\n' page_asset_throughput
  exit 0
fi
cd "$here/../../e2e"
exec npx tsx "$here/page_asset_bench.ts" "$@"
