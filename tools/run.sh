#!/usr/bin/env bash
# `make run`: the local backend in the background, the desktop window in the foreground.
# Closing the window or Ctrl-C stops both.
set -euo pipefail
cd "$(dirname "$0")/.."

backend_log=backend/local/.data/backend.log
mkdir -p backend/local/.data
backend_pid=""
window_pid=""
stop_all() {
  trap - EXIT INT TERM
  [[ -n $window_pid ]] && kill "$window_pid" 2>/dev/null || true
  if [[ -n $backend_pid ]] && kill -0 "$backend_pid" 2>/dev/null; then
    kill -TERM "$backend_pid" 2>/dev/null || true
    wait "$backend_pid" 2>/dev/null || true
  fi
}
trap stop_all EXIT INT TERM

if curl -fsS http://127.0.0.1:54421/health >/dev/null 2>&1; then
  echo "run: a local backend already answers on 127.0.0.1:54421; using it"
else
  (cd backend/local && exec npx tsx src/main.ts) >"$backend_log" 2>&1 &
  backend_pid=$!
  for _ in $(seq 1 300); do
    curl -fsS http://127.0.0.1:54421/health >/dev/null 2>&1 && break
    if ! kill -0 "$backend_pid" 2>/dev/null; then
      echo "run: the local backend did not start; its log:" >&2
      cat "$backend_log" >&2
      exit 1
    fi
    sleep 0.2
  done
  echo "run: local backend on http://127.0.0.1:54421 (log: $backend_log)"
fi
if [[ -x backend/local/src/seed-cli.ts || -f backend/local/src/seed-cli.ts ]]; then
  (cd backend/local && npx tsx src/seed-cli.ts)
fi

window=(build/release/corvane)
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "run: no display found, so the window runs under Xvfb (invisible); Ctrl-C stops it"
  window=(xvfb-run -a -s "-screen 0 1600x1000x24" "${window[@]}")
fi
"${window[@]}" &
window_pid=$!
wait "$window_pid" || true
window_pid=""
