#!/usr/bin/env bash
# DXF viewer benchmarks (Chromium, against the bare drawing kit): `run.sh --list`, `run.sh [<name>]`.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec node bench/dxf/run.mjs "$@"
