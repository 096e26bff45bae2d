#!/usr/bin/env bash
# Installs the Debian packages of one or more lists (tools/apt-packages.txt unless others are
# given) that are missing, in one apt run. Idempotent.
set -euo pipefail
cd "$(dirname "$0")/.."

lists=("$@")
((${#lists[@]})) || lists=(tools/apt-packages.txt)
mapfile -t wanted < <(grep -hvE '^\s*(#|$)' "${lists[@]}")
missing=()
for pkg in "${wanted[@]}"; do
  # node and npm may come from elsewhere (NodeSource, nvm); only install them when absent.
  if [[ $pkg == nodejs || $pkg == npm ]]; then
    command -v "${pkg/nodejs/node}" >/dev/null 2>&1 || missing+=("$pkg")
    continue
  fi
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if ((${#missing[@]} == 0)); then
  echo "setup: every Debian package is installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# The Windows build's libraries are built from Debian sources: their source list entry goes in
# before the one update.
bash tools/windows/deb-src.sh
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}"
