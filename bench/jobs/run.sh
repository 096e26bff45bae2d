#!/usr/bin/env bash
# Job list benchmarks (Chromium): `run.sh --list`, `run.sh [<name>]`.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec node bench/jobs/run.mjs "$@"
