#!/usr/bin/env bash
# bench web_update_roundtrip: a 50 MiB signed web bundle in the local backend's app-updates
# bucket, fetched by the page's own update code inside the real shell and installed through
# the bridge until the staged version is read back, against `curl` + `minisign -V` + `unzip`
# of the same bytes from the same server in the same run. Target: at most 1.5x.
# Needs the shell built with the test updater key (built on first use, as the e2e tests do),
# Xvfb, WebKitWebDriver and the e2e node modules (tsx). `--list` names it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
if [[ ${1:-} == --list ]]; then
  echo web_update_roundtrip
  exit 0
fi
cd "$root/e2e"
exec npx tsx "$here/web_update_bench.ts"
