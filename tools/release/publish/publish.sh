#!/usr/bin/env bash
# Publishes a release into the public `app-updates` bucket of a Supabase project (hosted, or
# the local backend) through the storage API, with the project's service-role key:
#
#   web/corvane-web-<version>.zip + web/latest.json        with --web-version
#   desktop/<installer> + desktop/latest.json              with --app-version and --installer
#
# Either half or both in one run. Files go up first and each manifest last, so a manifest never
# names a file that is not there yet. The service key is read from the environment only
# (SUPABASE_SERVICE_ROLE_KEY), never from the command line, so it stays out of process lists;
# with --backend-settings, the address and the key come from a local backend's settings file.
# The signing key is found as make_web_bundle.sh finds it (--key, CORVANE_UPDATE_KEY_FILE or
# CORVANE_UPDATE_KEY), defaulting to the development key .keys/updater.key.
set -euo pipefail

usage() {
  cat >&2 <<'USAGE'
usage: publish.sh --url https://<project>.supabase.co
                  [--web-version X.Y.Z [--dist page/dist] [--native-api 1]]
                  [--app-version X.Y.Z --installer <platform>=<file> [--installer ...]
                   [--notes "text"]]
                  [--key secret.key] [--backend-settings backend/local/.data/settings.json]
environment: SUPABASE_SERVICE_ROLE_KEY (required), CORVANE_UPDATE_KEY_PASSWORD (optional)
platforms:   linux-x86_64, windows-x86_64
USAGE
  exit 2
}

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
url="${SUPABASE_URL:-}"
web_version=""
dist="$root/page/dist"
native_api="1"
app_version=""
notes=""
installers=()
key_file="${CORVANE_UPDATE_KEY_FILE:-}"
backend_settings=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --url) url="${2%/}"; shift 2 ;;
    --web-version) web_version="$2"; shift 2 ;;
    --dist) dist="$2"; shift 2 ;;
    --native-api) native_api="$2"; shift 2 ;;
    --app-version) app_version="$2"; shift 2 ;;
    --installer) installers+=("$2"); shift 2 ;;
    --notes) notes="$2"; shift 2 ;;
    --key) key_file="$2"; shift 2 ;;
    --backend-settings) backend_settings="$2"; shift 2 ;;
    -h|--help) usage ;;
    *) echo "unknown argument: $1" >&2; usage ;;
  esac
done

if [[ -n "$backend_settings" ]]; then
  [[ -r "$backend_settings" ]] || { echo "cannot read $backend_settings" >&2; exit 1; }
  read_setting() { SETTINGS="$backend_settings" node -e '
    const s = JSON.parse(require("fs").readFileSync(process.env.SETTINGS, "utf8"));
    process.stdout.write(String(s[process.argv[1]] ?? ""));' "$1"; }
  [[ -n "$url" ]] || url="$(read_setting url)"
  [[ -n "${SUPABASE_SERVICE_ROLE_KEY:-}" ]] || SUPABASE_SERVICE_ROLE_KEY="$(read_setting serviceRoleKey)"
fi
[[ -n "$url" ]] || { echo "--url is required" >&2; usage; }
[[ "$url" =~ ^https?:// ]] || { echo "--url must be an http(s) address" >&2; exit 2; }
[[ -n "${SUPABASE_SERVICE_ROLE_KEY:-}" ]] || {
  echo "SUPABASE_SERVICE_ROLE_KEY is not set" >&2
  exit 1
}
[[ -n "$web_version" || -n "$app_version" ]] || {
  echo "nothing to publish: give --web-version and/or --app-version" >&2
  usage
}
if [[ -n "$app_version" && ${#installers[@]} -eq 0 ]]; then
  echo "--app-version needs at least one --installer <platform>=<file>" >&2
  exit 2
fi
semver='^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$'
for v in "$web_version" "$app_version"; do
  [[ -z "$v" || "$v" =~ $semver ]] || { echo "not a semver version: $v" >&2; exit 2; }
done
if [[ -z "$key_file" && -z "${CORVANE_UPDATE_KEY:-}" ]]; then key_file="$root/.keys/updater.key"; fi
if [[ -n "$key_file" ]]; then
  [[ -r "$key_file" ]] || { echo "cannot read the signing key $key_file" >&2; exit 1; }
  export CORVANE_UPDATE_KEY_FILE="$key_file"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bucket_api="$url/storage/v1/object/app-updates"
public_base="$url/storage/v1/object/public/app-updates"

# Uploads one file, replacing what is there. The key goes to curl through a private config
# file rather than its argument list.
auth_config="$work/auth.curl"
(umask 077 && printf 'header = "Authorization: Bearer %s"\nheader = "apikey: %s"\n' \
  "$SUPABASE_SERVICE_ROLE_KEY" "$SUPABASE_SERVICE_ROLE_KEY" >"$auth_config")
upload() {
  local file="$1" object="$2" type="$3" max_age="$4" status
  status="$(curl -sS -o "$work/reply" -w '%{http_code}' -K "$auth_config" \
    -X POST -H "x-upsert: true" -H "content-type: $type" -H "cache-control: max-age=$max_age" \
    --data-binary "@$file" "$bucket_api/$object")"
  if [[ "$status" != 2* ]]; then
    echo "upload of $object failed with status $status: $(head -c 500 "$work/reply")" >&2
    exit 1
  fi
  echo "published $public_base/$object"
}

sign() {
  local file="$1" version="$2" comment
  comment="$(printf 'timestamp:%s\tversion:%s' "$(date +%s)" "$version")"
  if [[ -z "${CORVANE_UPDATE_KEY_FILE:-}" ]]; then
    CORVANE_UPDATE_KEY_FILE="$work/secret.key"
    (umask 077 && printf '%s\n' "$CORVANE_UPDATE_KEY" >"$CORVANE_UPDATE_KEY_FILE")
  fi
  printf '%s\n' "${CORVANE_UPDATE_KEY_PASSWORD:-}" |
    minisign -S -s "$CORVANE_UPDATE_KEY_FILE" -m "$file" -x "$work/sig" -t "$comment" >/dev/null
  base64 -w0 "$work/sig"
}

if [[ -n "$web_version" ]]; then
  bash "$root/tools/bundle/make_web_bundle.sh" --version "$web_version" --dist "$dist" \
    --out "$work/web-bundle" --native-api "$native_api" >/dev/null
  upload "$work/web-bundle/web/corvane-web-$web_version.zip" \
    "web/corvane-web-$web_version.zip" application/zip 31536000
  upload "$work/web-bundle/web/latest.json" web/latest.json application/json 0
fi

if [[ -n "$app_version" ]]; then
  platforms="{}"
  for entry in "${installers[@]}"; do
    platform="${entry%%=*}"
    file="${entry#*=}"
    case "$platform" in linux-x86_64 | windows-x86_64) ;; *)
      echo "unknown platform $platform (linux-x86_64 or windows-x86_64)" >&2
      exit 2
      ;;
    esac
    [[ -f "$file" ]] || { echo "no installer at $file" >&2; exit 1; }
    name="$(basename "$file")"
    [[ "$name" =~ ^[A-Za-z0-9._-]+$ ]] || { echo "installer name must be plain: $name" >&2; exit 2; }
    signature="$(sign "$file" "$app_version")"
    upload "$file" "desktop/$app_version/$name" application/octet-stream 31536000
    platforms="$(PLATFORMS="$platforms" PLATFORM="$platform" URL="$public_base/desktop/$app_version/$name" \
      SIGNATURE="$signature" node -e '
        const p = JSON.parse(process.env.PLATFORMS);
        p[process.env.PLATFORM] = { url: process.env.URL, signature: process.env.SIGNATURE };
        process.stdout.write(JSON.stringify(p));')"
  done
  VERSION="$app_version" NOTES="$notes" PLATFORMS="$platforms" node -e '
    const m = { version: process.env.VERSION, notes: process.env.NOTES,
                pub_date: new Date().toISOString().replace(/\.\d{3}Z$/, "Z"),
                platforms: JSON.parse(process.env.PLATFORMS) };
    process.stdout.write(JSON.stringify(m, null, 2) + "\n");' >"$work/desktop-latest.json"
  upload "$work/desktop-latest.json" desktop/latest.json application/json 0
fi
