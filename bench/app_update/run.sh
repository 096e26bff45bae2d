#!/usr/bin/env bash
# bench app_update_download: app_update_install fetching a 100 MiB installer over HTTPS from a
# local server (tests' https_server.py with a throw-away CA), with every progress message
# encoded for the page, from the call until the verified installer is handed over to be
# started. The baseline does the same work with the standard tools in the same run: curl reads
# the manifest and then the installer over one connection and streams the installer into
# `minisign -V`, which checks its signature. Lower is better; the target is at most 1.2.
# For reference the line also gives the time to the "finished" message against curl fetching
# the installer alone to /dev/null (no manifest, no signature check, nothing kept).
set -euo pipefail

if [[ "${1:-}" == "--list" ]]; then
  echo app_update_download
  exit 0
fi

root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$root/bench/.out/app_update"
runs="${APP_UPDATE_RUNS:-3}"

driver="$(bash "$root/bench/support/native-driver.sh" app_update/app_update_download_bench)"

rm -rf "$work"
mkdir -p "$work/files"
cd "$work"
bash "$root/app_update/tests/make_test_ca.sh" "$work/ca" >/dev/null
python3 "$root/app_update/tests/https_server.py" files ca/server.pem ca/server.key > port.txt &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [[ -s port.txt ]] && break; sleep 0.1; done
port=$(head -1 port.txt)
base="https://127.0.0.1:$port"

head -c $((100 * 1024 * 1024)) /dev/urandom > files/installer.run
minisign -G -W -p key.pub -s key.sec >/dev/null 2>&1
minisign -S -s key.sec -m files/installer.run -x installer.minisig \
  -t "$(printf 'timestamp:1\tversion:0.3.0')" >/dev/null
base64 -w0 key.pub > key.b64
printf '{"version":"0.3.0","platforms":{"linux-x86_64":{"url":"%s","signature":"%s"}}}' \
  "$base/files/installer.run" "$(base64 -w0 installer.minisig)" > files/latest.json

now() { date +%s.%N; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { print b - a }'; }
best_ready=""; best_finished=""; best_base=""; best_plain=""
for ((r = 1; r <= runs; r++)); do
  read -r ready finished messages bytes < <("$driver" "$base/files/latest.json" ca/ca.pem key.b64)
  [[ "$bytes" == $((100 * 1024 * 1024)) ]] || { echo "the installer arrived incomplete" >&2; exit 1; }
  t0=$(now)
  curl -sS --fail --cacert ca/ca.pem -o /dev/null "$base/files/latest.json" \
    -o - "$base/files/installer.run" |
    minisign -Vq -p key.pub -x installer.minisig -m /dev/stdin
  base_secs=$(since "$t0")
  t0=$(now)
  curl -sS --fail --cacert ca/ca.pem -o /dev/null "$base/files/installer.run"
  plain_secs=$(since "$t0")
  best_ready=$(min "$best_ready" "$ready")
  best_finished=$(min "$best_finished" "$finished")
  best_base=$(min "$best_base" "$base_secs")
  best_plain=$(min "$best_plain" "$plain_secs")
done

awk -v o="$best_ready" -v b="$best_base" -v f="$best_finished" -v p="$best_plain" \
  -v m="$messages" 'BEGIN {
    printf "bench app_update_download: %.2fx (%.2fs vs %.2fs, %d progress messages; ", o / b, o, b, m
    printf "to \"finished\" %.2fs vs the installer alone to /dev/null %.2fs)\n", f, p
  }'
