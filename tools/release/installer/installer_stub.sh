#!/bin/sh
# VELK Corvane @VERSION@ installer for Linux x86-64: a shell script followed by a gzip'd tar
# of the installed layout (the executable and its web-process extension).
#
#   installer [--passive] [--restart] [--target DIR] [--wait-pid PID]
#
# --passive    ask nothing (the program starts the installer this way)
# --restart    start the installed program when done
# --target     the folder to install into; default: the per-user program folder
# --wait-pid   wait until that process has ended first, then remove this installer file
#
# The layout is unpacked beside the target and swapped in by renames, so a failure at any
# step leaves the previous program where it was, runnable.
set -eu

version='@VERSION@'
payload_line=@PAYLOAD_LINE@
marker=".corvane-install"  # shell/platform/linux/desktop_linux.cpp looks for it too

passive=0
restart=0
target=''
wait_pid=''
while [ $# -gt 0 ]; do
  case "$1" in
    --passive) passive=1; shift ;;
    --restart) restart=1; shift ;;
    --target) target="${2:?--target needs a folder}"; shift 2 ;;
    --wait-pid) wait_pid="${2:?--wait-pid needs a process id}"; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

self="$0"
staging=''
# Started by the program, this file is a temporary copy: it goes when the installer ends.
cleanup() {
  if [ -n "$staging" ]; then rm -rf "$staging"; fi
  if [ -n "$wait_pid" ]; then rm -f "$self"; fi
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

say() { printf 'VELK Corvane installer: %s\n' "$*" >&2; }
fail() { say "$*"; exit 1; }

if [ -z "$target" ]; then
  target="${XDG_DATA_HOME:-$HOME/.local/share}/com.velk.corvane/app"
fi
case "$target" in /*) ;; *) target="$(pwd)/$target" ;; esac
target="${target%/}"

if [ -n "$wait_pid" ]; then
  # The program exits right after starting us; give it a minute at most.
  tries=0
  while kill -0 "$wait_pid" 2>/dev/null && [ "$tries" -lt 600 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
fi

# Only a folder this installer made (or an empty or missing one) is replaced.
if [ -d "$target" ] && [ ! -f "$target/$marker" ] && [ -n "$(ls -A "$target")" ]; then
  fail "$target holds something other than an installed VELK Corvane; nothing was changed"
fi

if [ "$passive" -eq 0 ] && [ -t 0 ]; then
  printf 'Install VELK Corvane %s into %s? [y/N] ' "$version" "$target" >&2
  read -r answer || answer=''
  case "$answer" in y|Y|yes|YES) ;; *) say "nothing was changed"; exit 1 ;; esac
fi

parent="$(dirname "$target")"
name="$(basename "$target")"
mkdir -p "$parent"
staging="$parent/.$name.new-$$"
previous="$parent/.$name.old-$$"

rm -rf "$staging"
mkdir "$staging"
tail -n "+$payload_line" "$self" 2>/dev/null | tar -xzf - -C "$staging" ||
  fail "the installer's contents are damaged; nothing was changed"
[ -x "$staging/corvane" ] || fail "the installer holds no program; nothing was changed"
printf '%s\n' "$version" > "$staging/$marker"

if [ -e "$target" ]; then
  mv "$target" "$previous" || fail "cannot move the installed program aside; nothing was changed"
  if ! mv "$staging" "$target"; then
    mv "$previous" "$target"
    fail "cannot put the new program in place; the previous one was kept"
  fi
  rm -rf "$previous"
else
  mv "$staging" "$target" || fail "cannot put the new program in place"
fi
staging=''

if [ "$passive" -eq 0 ]; then say "installed VELK Corvane $version into $target"; fi
if [ "$restart" -eq 1 ]; then
  # Detached from us: the program outlives the installer.
  (cd "$target" && nohup setsid "$target/corvane" >/dev/null 2>&1 &)
fi
exit 0
