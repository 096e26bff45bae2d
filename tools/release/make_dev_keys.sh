#!/usr/bin/env bash
# Makes the development key pair that signs updates on this machine, once: .keys/updater.key
# (secret, no password, never committed) and .keys/updater.pub. Release builds are given their
# own public key instead (CORVANE_UPDATER_PUBLIC_KEY, see the Makefile).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ -f .keys/updater.key && -f .keys/updater.pub ]]; then exit 0; fi
(umask 077 && mkdir -p .keys)
# Half a pair is useless: make both afresh.
minisign -G -W -f -p .keys/updater.pub -s .keys/updater.key >/dev/null
chmod 600 .keys/updater.key
echo "setup: made the development update key pair in .keys/"
