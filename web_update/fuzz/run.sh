#!/usr/bin/env bash
# Builds the web-update fuzz targets with clang's libFuzzer into build/fuzz and runs each
# for the given number of seconds (default 10). Corpora persist in build/fuzz/corpus/<target>,
# seeded from web_update/fuzz/seeds/<target>.
#   web_update/fuzz/run.sh 10     # smoke run
#   web_update/fuzz/run.sh 600    # long run
set -euo pipefail

seconds="${1:-10}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/build/fuzz"
mkdir -p "$out"

cxx="${CXX_FUZZ:-clang++-14}"
flags=(-std=c++2b -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root" -include "$root/web_update/fuzz/expected_compat.hpp"
       $(pkg-config --cflags libsodium libzip))
libs=($(pkg-config --libs libsodium libzip))
sources=(state_file semver signature extract bundle_path file_io)

# The module's sources once, then each target against them.
objects=()
for s in "${sources[@]}"; do
  obj="$out/$s.o"
  # Rebuilt when the source or any header of the module changed.
  if [[ ! -f "$obj" || -n "$(find "$root/web_update" -maxdepth 1 \( -name "$s.cpp" -o -name '*.hpp' \) -newer "$obj")" ]]; then
    "$cxx" "${flags[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" -c \
      "$root/web_update/$s.cpp" -o "$obj"
  fi
  objects+=("$obj")
done

status=0
for target in state_reader_fuzz signature_parser_fuzz extract_bundle_fuzz; do
  newest="$(ls -t "$root/web_update/fuzz/$target.cpp" "${objects[@]}" | head -1)"
  if [[ ! -x "$out/$target" || "$newest" -nt "$out/$target" ]]; then
    "$cxx" "${flags[@]}" "$root/web_update/fuzz/$target.cpp" "${objects[@]}" "${libs[@]}" \
      -o "$out/$target"
  fi
  corpus="$out/corpus/$target"
  mkdir -p "$corpus"
  seeds="$root/web_update/fuzz/seeds/$target"
  extra=()
  [[ -d "$seeds" ]] && extra+=("$seeds")
  echo "fuzz $target: ${seconds}s"
  if ! (cd "$out" && "./$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
          -max_len=65536 -print_final_stats=1 "$corpus" "${extra[@]}" \
          > "$out/$target.log" 2>&1); then
    echo "fuzz $target: FAILED (see $out/$target.log)"
    tail -40 "$out/$target.log"
    status=1
  else
    echo "fuzz $target: ok, $(grep -E '^stat::number_of_executed_units' "$out/$target.log" | \
      awk '{print $2}') runs"
  fi
done
exit "$status"
