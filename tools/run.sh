#!/usr/bin/env bash
# `make run`: the local backend in the background, the desktop window in the foreground.
# Closing the window or Ctrl-C stops both.
set -euo pipefail
cd "$(dirname "$0")/.."

backend_log=backend/local/.data/backend.log
mkdir -p backend/local/.data
backend_pid=""
worker_pid=""
window_pid=""
xvfb_pid=""
stop_pid() {
  [[ -n $1 ]] && kill -0 "$1" 2>/dev/null || return 0
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
stop_all() {
  trap - EXIT INT TERM
  stop_pid "$window_pid"
  stop_pid "$xvfb_pid"
  stop_pid "$worker_pid"
  stop_pid "$backend_pid"
}
trap stop_all EXIT INT TERM

if curl -fsS --max-time 2 http://127.0.0.1:54421/health >/dev/null 2>&1; then
  echo "run: a local backend already answers on 127.0.0.1:54421; using it"
else
  # tsx itself (not npx) so that stopping this pid stops the backend and its PostgreSQL.
  (cd backend/local && exec ../../node_modules/.bin/tsx src/main.ts) >"$backend_log" 2>&1 &
  backend_pid=$!
  for _ in $(seq 1 300); do
    curl -fsS --max-time 2 http://127.0.0.1:54421/health >/dev/null 2>&1 && break
    if ! kill -0 "$backend_pid" 2>/dev/null; then
      echo "run: the local backend did not start; its log:" >&2
      cat "$backend_log" >&2
      exit 1
    fi
    sleep 0.2
  done
  echo "run: local backend on http://127.0.0.1:54421 (log: $backend_log)"
fi
# Seed data: an administrator (credentials printed), built-in agents, invitation codes.
(cd backend/local && ../../node_modules/.bin/tsx src/seed-cli.ts)

# The demo worker claims and runs the jobs submitted in the window.
worker_log=backend/local/.data/worker.log
(cd worker && exec ../node_modules/.bin/tsx src/main.ts) >"$worker_log" 2>&1 &
worker_pid=$!
echo "run: demo worker started (log: $worker_log)"

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  n=99
  while [[ -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.05; done
  echo "run: no display found, so the window runs under Xvfb on $DISPLAY (invisible);" \
    "Ctrl-C stops it"
fi
build/release/corvane &
window_pid=$!
wait "$window_pid" || true
window_pid=""
