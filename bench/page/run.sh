#!/usr/bin/env bash
# Page benchmarks. `--list` names them; a name runs only that one.
#   signin_payload     gzip size of the JavaScript and CSS the sign-in screen loads, against a
#                      300 KB budget
#   signin_first_paint navigation to the sign-in screen's first paint in Chromium, against the
#                      same screen as the document's own copy with every script removed, served
#                      by the same server (the bare static page it was measured against before
#                      is shown beside it), with its font swaps, its text drawn after its first
#                      paint and the screens drawn before it
set -euo pipefail
cd "$(dirname "$0")/../.."
names=(signin_payload signin_first_paint)
if [[ ${1:-} == --list ]]; then
  printf '%s\n' "${names[@]}"
  exit 0
fi
only=${1:-}
[[ -f page/dist/index.html ]] || (cd page && npm run --silent build >/dev/null)
for name in "${names[@]}"; do
  [[ -z $only || $only == "$name" ]] || continue
  (cd e2e && npx tsx ../bench/page/"$name".mts ../page/dist)
done
