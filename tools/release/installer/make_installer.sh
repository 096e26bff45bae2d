#!/usr/bin/env bash
# Builds the Linux installer of one release from a native build: a self-extracting shell
# script (tools/release/installer/installer_stub.sh followed by a gzip'd tar of the installed
# layout), signed with minisign and a trusted comment naming its version:
#
#   <out>/desktop/corvane-<version>-linux-x86_64.run          the installer
#   <out>/desktop/corvane-<version>-linux-x86_64.run.minisig  its signature
#   <out>/desktop/latest.json   with --base-url: a manifest offering it for linux-x86_64
#
# The secret key never lives in the repository: pass its path with --key, or set
# CORVANE_UPDATE_KEY_FILE (a path) or CORVANE_UPDATE_KEY (the key file's text); without any,
# the development key .keys/updater.key is used. A password-protected key reads its
# password from CORVANE_UPDATE_KEY_PASSWORD.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

usage() {
  cat >&2 <<'USAGE'
usage: make_installer.sh --version X.Y.Z [--build build/release] [--out build/installer]
                         [--key secret.key] [--base-url https://.../app-updates] [--notes TEXT]
USAGE
  exit 2
}

build="build/release"
out="build/installer"
version=""
key_file="${CORVANE_UPDATE_KEY_FILE:-}"
base_url=""
notes=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --version) version="$2"; shift 2 ;;
    --key) key_file="$2"; shift 2 ;;
    --base-url) base_url="${2%/}"; shift 2 ;;
    --notes) notes="$2"; shift 2 ;;
    -h|--help) usage ;;
    *) echo "unknown argument: $1" >&2; usage ;;
  esac
done

[[ -n "$version" ]] || { echo "--version is required" >&2; usage; }
semver='^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$'
[[ "$version" =~ $semver ]] || { echo "not a semver version: $version" >&2; exit 2; }
[[ -x "$build/corvane" ]] || { echo "$build/corvane is missing; build it first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The installed layout: the executable and, when built, its web-process extension.
mkdir -p "$work/layout"
cp "$build/corvane" "$work/layout/corvane"
if [[ -d "$build/web-extensions" ]]; then cp -r "$build/web-extensions" "$work/layout/"; fi
tar -C "$work/layout" --sort=name --owner=0 --group=0 --numeric-owner -czf "$work/payload.tgz" .

stub_lines=$(wc -l < "$here/installer_stub.sh")
mkdir -p "$out/desktop"
name="corvane-$version-linux-x86_64.run"
installer="$(cd "$out/desktop" && pwd)/$name"
sed -e "s/@VERSION@/$version/g" -e "s/@PAYLOAD_LINE@/$((stub_lines + 1))/" \
  "$here/installer_stub.sh" > "$installer"
cat "$work/payload.tgz" >> "$installer"
chmod 755 "$installer"

bash "$here/sign_installer.sh" --version "$version" ${key_file:+--key "$key_file"} "$installer"

if [[ -n "$base_url" ]]; then
  VERSION="$version" NOTES="$notes" URL="$base_url/desktop/$name" \
    SIGNATURE="$(base64 -w0 "$installer.minisig")" node -e '
      const m = { version: process.env.VERSION, notes: process.env.NOTES || null,
                  pub_date: new Date().toISOString().replace(/\.\d+Z$/, "Z"),
                  platforms: { "linux-x86_64": { url: process.env.URL,
                                                 signature: process.env.SIGNATURE } } };
      process.stdout.write(JSON.stringify(m, null, 2) + "\n");
    ' > "$out/desktop/latest.json"
  echo "manifest: $out/desktop/latest.json"
fi
echo "installer: $installer"
echo "signature: $installer.minisig"
