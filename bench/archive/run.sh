#!/usr/bin/env bash
# Archive benchmarks (Chromium against native bsdtar): `run.sh --list`, `run.sh [<name>]`.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec node bench/archive/run.mjs "$@"
