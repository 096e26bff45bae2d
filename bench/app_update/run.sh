#!/usr/bin/env bash
# bench app_update_download: app_update_install fetching a 100 MiB installer over HTTPS from a
# local server (tests' https_server.py with a throw-away CA), from the call to the "finished"
# message with every progress message encoded for the page, against `curl -o /dev/null` of the
# same URL from the same server in the same run. Lower is better; the target is at most 1.2.
set -euo pipefail

if [[ "${1:-}" == "--list" ]]; then
  echo app_update_download
  exit 0
fi

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/bench"
work="$root/bench/.out/app_update"
runs="${APP_UPDATE_RUNS:-3}"

# CORVANE_BENCH_BUILD names an existing optimised build folder (with CORVANE_BUILD_BENCH=ON) to
# use as it is configured, instead of build/bench.
if [[ -n "${CORVANE_BENCH_BUILD:-}" ]]; then
  build="$CORVANE_BENCH_BUILD"
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_BENCH=ON \
    -DCORVANE_SANITIZE=OFF >/dev/null
fi
cmake --build "$build" --target app_update_download_bench -j 2 >/dev/null
driver="$build/app_update/app_update_download_bench"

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
best_ours=""; best_base=""
for ((r = 1; r <= runs; r++)); do
  read -r secs messages bytes < <("$driver" "$base/files/latest.json" ca/ca.pem key.b64)
  [[ "$bytes" == $((100 * 1024 * 1024)) ]] || { echo "the installer arrived incomplete" >&2; exit 1; }
  t0=$(now)
  curl -sS --fail --cacert ca/ca.pem -o /dev/null "$base/files/installer.run"
  t1=$(now)
  best_ours=$(min "$best_ours" "$secs")
  best_base=$(min "$best_base" "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')")
done

awk -v o="$best_ours" -v b="$best_base" -v m="$messages" \
  'BEGIN { printf "bench app_update_download: %.2fx (%.2fs vs %.2fs, %d progress messages)\n", o / b, o, b, m }'
