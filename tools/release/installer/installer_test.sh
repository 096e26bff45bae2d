#!/usr/bin/env bash
# The Linux installer end to end with a stand-in program: fresh install, update in place with
# a restart, refusal of a foreign folder, a damaged installer that changes nothing, and the
# wait for the old process. Run by CTest (linux_installer).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check <description> <command...>
  local what="$1"; shift
  if "$@"; then echo "ok - $what"; else echo "FAIL - $what"; failures=$((failures + 1)); fi
}

minisign -G -W -p "$work/key.pub" -s "$work/key.sec" >/dev/null

# A stand-in build of one version: its program records that it started.
make_release() {  # make_release <version>
  local build="$work/build-$1"
  mkdir -p "$build/web-extensions"
  printf '#!/bin/sh\necho "%s" >> "$(dirname "$0")/../started"\n' "$1" > "$build/corvane"
  chmod 755 "$build/corvane"
  echo "extension $1" > "$build/web-extensions/libext.so"
  bash "$here/make_installer.sh" --version "$1" --build "$build" --out "$work/out-$1" \
    --key "$work/key.sec" >/dev/null
  echo "$work/out-$1/desktop/corvane-$1-linux-x86_64.run"
}
wait_for() {  # wait_for <file> <text>: the restarted program runs detached
  for _ in $(seq 50); do grep -qx "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

v1="$(make_release 0.2.2)"
v2="$(make_release 0.3.0)"
app="$work/apps/corvane"

check "the signature verifies and names the version" \
  bash -c "minisign -V -p '$work/key.pub' -m '$v2' | grep -q \$'version:0.3.0'"

"$v1" --passive --target "$app"
check "a fresh install puts the layout in place" \
  bash -c "[ -x '$app/corvane' ] && grep -qx 'extension 0.2.2' '$app/web-extensions/libext.so'"
check "nothing is started without --restart" test ! -e "$work/apps/started"

cp "$v2" "$work/copy.run"
sleep 1 & old_pid=$!
"$work/copy.run" --passive --restart --target "$app" --wait-pid "$old_pid"
check "the installer waited for the old process" bash -c "! kill -0 $old_pid 2>/dev/null"
check "an update replaces the layout" grep -qx 'extension 0.3.0' "$app/web-extensions/libext.so"
check "--restart starts the new program" wait_for "$work/apps/started" 0.3.0
check "no staging or old folder is left" \
  bash -c "[ -z \"\$(ls -A '$work/apps' | grep -v -e '^corvane\$' -e '^started\$')\" ]"
check "a temporary installer removes itself" test ! -e "$work/copy.run"

mkdir -p "$work/foreign" && echo keep > "$work/foreign/file"
check "a folder it did not make is refused" bash -c "! '$v2' --passive --target '$work/foreign' 2>/dev/null"
check "the refused folder is untouched" bash -c "[ \"\$(ls -A '$work/foreign')\" = file ]"

head -c "$(( $(stat -c %s "$v1") - 200 ))" "$v1" > "$work/damaged.run"
chmod 755 "$work/damaged.run"
check "a damaged installer fails" bash -c "! '$work/damaged.run' --passive --target '$app' 2>/dev/null"
check "and leaves the installed program as it was" \
  grep -qx 'extension 0.3.0' "$app/web-extensions/libext.so"
check "without a staging folder" bash -c "! ls -a '$work/apps' | grep -q '\.new-'"

if ((failures > 0)); then echo "$failures failed"; exit 1; fi
