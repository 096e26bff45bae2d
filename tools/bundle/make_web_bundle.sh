#!/usr/bin/env bash
# Turns a built page (page/dist) into a signed web bundle and its manifest, laid out as the
# `app-updates` storage bucket expects them:
#
#   <out>/web/corvane-web-<version>.zip   the bundle (index.html at its top)
#   <out>/web/latest.json                 {"version","url","signature","nativeApi"}
#
# The ZIP is signed with minisign (prehashed) and a trusted comment
# "timestamp:<unix seconds><TAB>version:<version>", which the shell checks against the
# version it is asked to install. The secret key never lives in the repository: pass its
# path with --key, or set CORVANE_UPDATE_KEY_FILE (a path) or CORVANE_UPDATE_KEY (the key
# file's text). A password-protected key reads its password from CORVANE_UPDATE_KEY_PASSWORD.
set -euo pipefail

usage() {
  cat >&2 <<'USAGE'
usage: make_web_bundle.sh --version X.Y.Z [--dist page/dist] [--out build/web-bundle]
                          [--key secret.key] [--native-api 1] [--base-url https://.../app-updates]
USAGE
  exit 2
}

dist="page/dist"
out="build/web-bundle"
version=""
native_api="1"
key_file="${CORVANE_UPDATE_KEY_FILE:-}"
base_url=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --dist) dist="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --version) version="$2"; shift 2 ;;
    --native-api) native_api="$2"; shift 2 ;;
    --key) key_file="$2"; shift 2 ;;
    --base-url) base_url="${2%/}"; shift 2 ;;
    -h|--help) usage ;;
    *) echo "unknown argument: $1" >&2; usage ;;
  esac
done

[[ -n "$version" ]] || { echo "--version is required" >&2; usage; }
# Same shape the shell accepts: semver without a leading v or white space.
semver='^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$'
[[ "$version" =~ $semver ]] || { echo "not a semver version: $version" >&2; exit 2; }
[[ "$native_api" =~ ^[0-9]+$ ]] || { echo "--native-api must be a number" >&2; exit 2; }
[[ -f "$dist/index.html" ]] || { echo "$dist/index.html is missing; build the page first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The key, from a path or from the environment; a key given as text goes to a private
# temporary file that the trap removes.
if [[ -z "$key_file" ]]; then
  [[ -n "${CORVANE_UPDATE_KEY:-}" ]] || {
    echo "no signing key: use --key, CORVANE_UPDATE_KEY_FILE or CORVANE_UPDATE_KEY" >&2
    exit 1
  }
  key_file="$work/secret.key"
  (umask 077 && printf '%s\n' "$CORVANE_UPDATE_KEY" > "$key_file")
fi
[[ -r "$key_file" ]] || { echo "cannot read the signing key $key_file" >&2; exit 1; }

mkdir -p "$out/web"
name="corvane-web-$version.zip"
zip_path="$(cd "$out/web" && pwd)/$name"
rm -f "$zip_path"
# Sorted names and no extra attributes (-X) so the same dist gives the same archive.
(cd "$dist" && find . -type f -printf '%P\n' | LC_ALL=C sort | zip -q -X -D -9 -@ "$zip_path")

comment="$(printf 'timestamp:%s\tversion:%s' "$(date +%s)" "$version")"
if [[ -n "${CORVANE_UPDATE_KEY_PASSWORD:-}" ]]; then
  printf '%s\n' "$CORVANE_UPDATE_KEY_PASSWORD" |
    minisign -S -s "$key_file" -m "$zip_path" -x "$work/bundle.minisig" -t "$comment" >/dev/null
else
  minisign -S -s "$key_file" -m "$zip_path" -x "$work/bundle.minisig" -t "$comment" </dev/null >/dev/null
fi
signature="$(base64 -w0 "$work/bundle.minisig")"

if [[ -n "$base_url" ]]; then url="$base_url/web/$name"; else url="web/$name"; fi
# Written with node so every value is escaped as JSON.
VERSION="$version" URL="$url" SIGNATURE="$signature" NATIVE_API="$native_api" node -e '
  const m = { version: process.env.VERSION, url: process.env.URL,
              signature: process.env.SIGNATURE, nativeApi: Number(process.env.NATIVE_API) };
  process.stdout.write(JSON.stringify(m, null, 2) + "\n");
' > "$out/web/latest.json"

echo "bundle: $zip_path"
echo "manifest: $out/web/latest.json"
