#!/usr/bin/env bash
# Signs one release installer with minisign, with a trusted comment naming its version:
# <file>.minisig beside it. The secret key is --key <file>, else CORVANE_UPDATE_KEY_FILE (a
# path), else CORVANE_UPDATE_KEY (the key file's text), else the development key
# .keys/updater.key. A password-protected key reads its password from
# CORVANE_UPDATE_KEY_PASSWORD.
#   sign_installer.sh --version X.Y.Z [--key <secret key>] <installer>
set -euo pipefail

usage() {
  echo "usage: sign_installer.sh --version X.Y.Z [--key <secret key>] <installer>" >&2
  exit 2
}

version=""
key_file="${CORVANE_UPDATE_KEY_FILE:-}"
installer=""
while (($#)); do
  case "$1" in
    --version) version="$2"; shift 2 ;;
    --key) key_file="$2"; shift 2 ;;
    -h|--help) usage ;;
    -*) echo "unknown argument: $1" >&2; usage ;;
    *) [[ -z "$installer" ]] || usage; installer="$1"; shift ;;
  esac
done
[[ -n "$version" && -n "$installer" ]] || usage
[[ -f "$installer" ]] || { echo "no such installer: $installer" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [[ -z "$key_file" ]]; then
  if [[ -n "${CORVANE_UPDATE_KEY:-}" ]]; then
    key_file="$work/secret.key"
    (umask 077 && printf '%s\n' "$CORVANE_UPDATE_KEY" > "$key_file")
  else
    key_file="$(cd "$(dirname "$0")/../../.." && pwd)/.keys/updater.key"
  fi
fi
[[ -r "$key_file" ]] || { echo "cannot read the signing key $key_file" >&2; exit 1; }

comment="$(printf 'timestamp:%s\tversion:%s' "$(date +%s)" "$version")"
rm -f "$installer.minisig"
if [[ -n "${CORVANE_UPDATE_KEY_PASSWORD:-}" ]]; then
  printf '%s\n' "$CORVANE_UPDATE_KEY_PASSWORD" |
    minisign -S -s "$key_file" -m "$installer" -x "$installer.minisig" -t "$comment" >/dev/null
else
  minisign -S -s "$key_file" -m "$installer" -x "$installer.minisig" -t "$comment" </dev/null >/dev/null
fi
