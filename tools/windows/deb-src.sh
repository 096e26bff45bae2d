#!/usr/bin/env bash
# Writes the source list entry `apt-get source` needs for the Windows build's libraries (once;
# the caller runs `apt-get update`). The security archive's sources are not served to these
# machines, so the sources are the release's and its updates'.
set -euo pipefail
list=/etc/apt/sources.list.d/corvane-deb-src.sources
[[ -f $list ]] && exit 0
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "deb-src: adding $list" >&2
"${sudo[@]}" tee "$list" >/dev/null <<'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
