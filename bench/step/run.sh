#!/usr/bin/env bash
# STEP benchmark (Chromium against occt-import-js in Node): `run.sh --list`, `run.sh [<name>]`.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec node bench/step/run.mjs "$@"
