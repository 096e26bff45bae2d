#!/usr/bin/env bash
# Tests of the Windows build that run on Linux: the unit tests under Wine, the executable's
# resources and subsystem, a start without a WebView2 runtime (under Wine and Xvfb, portable
# mode), the program end to end with the WebView2 runtime double, and the MSI installer.
# Usage: test-windows.sh <windows build folder>
set -euo pipefail

build=$(cd "${1:-build/windows}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
fail() {
  echo "test-windows: FAIL: $*" >&2
  failures=$((failures + 1))
}
step() { echo "test-windows: $*"; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh, headless Wine prefix for this run. Mono and Gecko are not wanted (their install
# prompts would wait for a user).
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
start=$SECONDS
DISPLAY= wineboot -i >/dev/null 2>&1
step "wine prefix made in $((SECONDS - start)) s"

# ---- unit tests ----
start=$SECONDS
(cd "$build" && ctest --output-on-failure -j 2) || fail "unit tests under Wine"
step "unit tests ran in $((SECONDS - start)) s"

# ---- resources and subsystem of corvane.exe ----
exe="$build/corvane.exe"
objdump=x86_64-w64-mingw32-objdump
# (Whole outputs first: `grep -q` ending a pipe early would fail it under pipefail.)
headers=$("$objdump" -p "$exe")
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "corvane.exe is not a GUI program"
resources=$(wrestool -l "$exe")
grep -q -- '--type=14 --name=32512' <<<"$resources" || fail "no icon group 32512"
wrestool -x --type=14 --name=32512 "$exe" >"$work/icon.grp" 2>/dev/null
wrestool -x --type=3 "$exe" >/dev/null 2>&1 || fail "no icon images"
wrestool -x --raw --type=16 "$exe" >"$work/version.res" 2>/dev/null || fail "no version resource"
python3 - "$work/version.res" <<'PY' || fail "version resource"
import struct, sys
data = open(sys.argv[1], "rb").read()
fixed = data.find(struct.pack("<I", 0xFEEF04BD))
assert fixed >= 0, "no fixed file info"
ms, ls, pms, pls = struct.unpack_from("<4I", data, fixed + 8)
def dotted(hi, lo): return f"{hi >> 16}.{hi & 0xffff}.{lo >> 16}.{lo & 0xffff}"
assert dotted(ms, ls) == "0.2.2.0", dotted(ms, ls)
assert dotted(pms, pls) == "0.2.2.0", dotted(pms, pls)
text = data.decode("utf-16-le", errors="replace")
for key, value in [("CompanyName", "VELK"), ("FileDescription", "VELK Corvane"),
                   ("ProductName", "VELK Corvane"), ("FileVersion", "0.2.2.0"),
                   ("ProductVersion", "0.2.2.0")]:
    at = text.find(key)
    assert at >= 0, key
    rest = text[at + len(key):].lstrip("\0")
    assert rest.startswith(value + "\0"), (key, rest[:20])
PY

# ---- no WebView2 runtime: the "Error" dialog, a clean end, nothing under AppData ----
portable="$work/portable"
mkdir -p "$portable"
cp "$exe" "$build/WebView2Loader.dll" "$portable/"
: >"$portable/portable.txt"
display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=$display
(
  cd "$portable"
  rc=0
  wine corvane.exe >"$work/smoke.out" 2>"$work/smoke.err" || rc=$?
  echo "$rc" >"$work/smoke.rc"
) &
dialog=""
for _ in $(seq 1 120); do
  dialog=$(xdotool search --name '^Error$' 2>/dev/null | head -1 || true)
  [[ -n $dialog ]] && break
  sleep 0.5
done
if [[ -z $dialog ]]; then
  fail "no window titled \"Error\" appeared"
else
  title=$(xprop -id "$dialog" WM_NAME | sed -n 's/^WM_NAME([^)]*) = "\(.*\)"$/\1/p')
  [[ $title == Error ]] || fail "the dialog's title is \"$title\""
  # The dialog's text, as Wine draws it, is not in the X window; its accessible title is.
  # Dismiss it with Enter (its default button): first as an event sent to the window, then,
  # if Wine ignored that, through the keyboard with the dialog focused.
  xdotool key --window "$dialog" Return 2>/dev/null || true
  for _ in 1 2 3 4 5 6; do
    xdotool search --name '^Error$' >/dev/null 2>&1 || break
    sleep 0.5
  done
  if xdotool search --name '^Error$' >/dev/null 2>&1; then
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    xdotool key Return
  fi
fi
for _ in $(seq 1 60); do
  [[ -f $work/smoke.rc ]] && break
  sleep 0.5
done
if [[ ! -f $work/smoke.rc ]]; then
  fail "corvane.exe did not end after the dialog"
else
  [[ $(cat "$work/smoke.rc") == 1 ]] || fail "exit code $(cat "$work/smoke.rc"), wanted 1"
  grep -q '^error occurred while running the application: the WebView2 Runtime is not installed' \
    "$work/smoke.err" || fail "stderr: $(cat "$work/smoke.err")"
fi
[[ -d $portable/data/web-updates ]] || fail "portable mode did not keep its updates beside the executable"
if find "$WINEPREFIX/drive_c/users" -path '*AppData*' -name 'com.velk.corvane*' | grep -q .; then
  fail "portable mode wrote under AppData"
fi

# ---- end to end: the real corvane.exe with the WebView2 runtime double, same prefix, same
# display (shell/platform/windows/tests/wine_e2e) ----
start=$SECONDS
(
  cd "$root/shell/platform/windows/tests/wine_e2e"
  CORVANE_WINDOWS_BUILD="$build" CORVANE_TEST_KEY="$root/.keys/updater.key" \
    python3 -m unittest -v test_program
) || fail "end-to-end cases under Wine"
step "end-to-end cases ran in $((SECONDS - start)) s"
kill "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""

# ---- the installer ----
msi=$(ls "$build"/installer/desktop/corvane-*-windows-x86_64.msi 2>/dev/null | head -1)
if [[ -z $msi ]]; then
  fail "no MSI in $build/installer/desktop"
else
  props=$(msiinfo export "$msi" Property)
  grep -q $'^ProductVersion\t0.2.2\r*$' <<<"$props" || fail "MSI product version"
  grep -q $'^MSIINSTALLPERUSER\t1\r*$' <<<"$props" || fail "MSI is not per-user"
  grep -q $'^ALLUSERS\t2\r*$' <<<"$props" || fail "MSI is not per-user (ALLUSERS)"
  files=$(msiinfo export "$msi" File)
  for f in corvane.exe WebView2Loader.dll .corvane-install; do
    grep -q $'\t'"$f"$'\t' <<<"$files" || fail "MSI lacks $f"
  done
  actions=$(msiinfo export "$msi" CustomAction)
  grep -q "^RestartProgram" <<<"$actions" || fail "MSI has no restart action"
  msiextract -C "$work/msi" "$msi" >/dev/null
  cmp -s "$work/msi/"*/*/"VELK Corvane/corvane.exe" "$exe" 2>/dev/null ||
    cmp -s "$(find "$work/msi" -name corvane.exe | head -1)" "$exe" || fail "MSI's corvane.exe differs"
  pub="$root/.keys/updater.pub"
  if [[ -f $pub ]]; then
    minisign -V -p "$pub" -m "$msi" -x "$msi.minisig" >/dev/null || fail "MSI signature"
  fi
fi

if ((failures > 0)); then
  echo "test-windows: $failures failure(s)" >&2
  exit 1
fi
step "all passed"
