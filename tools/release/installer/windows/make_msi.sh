#!/usr/bin/env bash
# Builds the Windows installer of one release from a Windows build: an MSI made with wixl from
# corvane.wxs, signed with minisign and a trusted comment naming its version:
#
#   <out>/desktop/corvane-<version>-windows-x86_64.msi          the installer
#   <out>/desktop/corvane-<version>-windows-x86_64.msi.minisig  its signature
#
# Publish it with tools/release/publish/publish.sh --installer windows-x86_64=<the .msi>.
# The signing key is found as sign_installer.sh finds it (--key, CORVANE_UPDATE_KEY_FILE,
# CORVANE_UPDATE_KEY, else the development key .keys/updater.key).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/../../../.."

usage() {
  echo "usage: make_msi.sh --version X.Y.Z [--build build/windows] [--out build/installer] [--key <file>]" >&2
  exit 2
}

version=""
build="build/windows"
out="build/installer"
key_file="${CORVANE_UPDATE_KEY_FILE:-}"
while (($#)); do
  case "$1" in
    --version) version="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --key) key_file="$2"; shift 2 ;;
    -h|--help) usage ;;
    *) echo "unknown argument: $1" >&2; usage ;;
  esac
done
[[ -n "$version" ]] || { echo "--version is required" >&2; usage; }
# Windows Installer versions are numeric: major.minor.patch, each at most 255.255.65535.
[[ "$version" =~ ^(0|[1-9][0-9]{0,2})\.(0|[1-9][0-9]{0,2})\.(0|[1-9][0-9]{0,4})$ ]] ||
  { echo "not an MSI product version: $version" >&2; exit 2; }
for f in corvane.exe WebView2Loader.dll; do
  [[ -f "$build/$f" ]] || { echo "$build/$f is missing; build it first (make build-windows)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# wixl reads the files the source names from the folder it runs in.
cp "$here/corvane.wxs" "$build/corvane.exe" "$build/WebView2Loader.dll" "$work/"
: > "$work/corvane-install-marker"
mkdir -p "$out/desktop"
name="corvane-$version-windows-x86_64.msi"
installer="$(cd "$out/desktop" && pwd)/$name"
(cd "$work" && wixl -a x64 -D Version="$version" -o "$installer" corvane.wxs)

bash "$here/../sign_installer.sh" --version "$version" ${key_file:+--key "$key_file"} "$installer"
echo "installer: $installer"
echo "signature: $installer.minisig"
