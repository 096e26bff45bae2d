#!/usr/bin/env bash
# Job-detail benchmarks (Chromium): `run.sh --list`, `run.sh [<name>]`.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec node bench/detail/run.mjs "$@"
