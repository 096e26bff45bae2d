#!/usr/bin/env bash
# bench bundle_install: our install of a ~300 MiB signed web bundle (a few large
# incompressible files, many small compressible ones) against `minisign -V` followed by
# `unzip -q` into a fresh folder, on the same bytes in the same run. Lower is better; the
# target is a ratio of at most 1.0. Also prints our peak memory against the bundle size.
set -euo pipefail

if [[ "${1:-}" == "--list" ]]; then
  echo bundle_install
  exit 0
fi

root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$root/bench/.out/bundle_install"
runs="${BUNDLE_INSTALL_RUNS:-3}"

driver="$(bash "$root/bench/support/native-driver.sh" web_update/bundle_install_bench)"

rm -rf "$work"
mkdir -p "$work/dist/assets/media" "$work/dist/assets/chunks"
cd "$work"

# The bundle: 4 x 48 MiB of random bytes and ~6000 files of compressible text, just under
# the 300 MiB unpacked limit.
for i in 1 2 3 4; do head -c $((48 * 1024 * 1024)) /dev/urandom > "dist/assets/media/video-$i.bin"; done
head -c $((78 * 1024 * 1024)) /dev/urandom | base64 -w 120 > text.tmp
(cd dist/assets/chunks && split -a 4 -b 18k ../../../text.tmp chunk- && for f in chunk-*; do mv "$f" "$f.js"; done)
rm text.tmp
printf '<!doctype html><title>bench</title>' > dist/index.html
unpacked=$(du -sb dist | cut -f1)
(cd dist && zip -q -r -X ../bundle.zip .)
bundle_bytes=$(stat -c %s bundle.zip)

minisign -G -W -p key.pub -s key.sec >/dev/null 2>&1
minisign -S -s key.sec -m bundle.zip -x bundle.zip.minisig -t "$(printf 'timestamp:1\tversion:0.3.0')" >/dev/null
base64 -w0 bundle.zip.minisig > signature.b64
base64 -w0 key.pub > key.b64

now() { date +%s.%N; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
best_ours=""; best_base=""; peak=0
for ((r = 1; r <= runs; r++)); do
  rm -rf updates fresh
  sync
  read -r secs rss < <("$driver" bundle.zip signature.b64 key.b64 0.3.0 updates)
  [[ -f updates/0.3.0/index.html ]] || { echo "install produced nothing" >&2; exit 1; }
  (( rss > peak )) && peak=$rss
  sync
  t0=$(now)
  minisign -Vm bundle.zip -x bundle.zip.minisig -p key.pub -q
  unzip -q bundle.zip -d fresh
  t1=$(now)
  best_ours=$(min "$best_ours" "$secs")
  best_base=$(min "$best_base" "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')")
done
rm -rf updates fresh

awk -v o="$best_ours" -v b="$best_base" \
  'BEGIN { printf "bench bundle_install: %.2fx (%.2fs vs %.2fs)\n", o / b, o, b }'
awk -v p="$peak" -v z="$bundle_bytes" -v u="$unpacked" 'BEGIN {
  printf "bench bundle_install memory: peak %.0f MiB for a %.0f MiB bundle (%.0f MiB unpacked), %.2fx the bundle\n",
         p / 1048576, z / 1048576, u / 1048576, p / z }'
rm -rf "$work"
