#!/usr/bin/env bash
# Backend benchmarks: prints the `bench realtime_latency` and `bench rest_overhead` lines.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here/../../backend/local"
exec npx tsx bench/benchmarks.ts
