#!/usr/bin/env bash
# Makes a throw-away certificate authority and a server certificate for 127.0.0.1 signed by it,
# for update servers in tests and benchmarks: <dir>/ca.pem, <dir>/server.pem, <dir>/server.key.
# The address is named as a DNS name too: Wine's WinHTTP matches a host against DNS names only.
set -euo pipefail
dir="${1:?usage: make_test_ca.sh <dir>}"
mkdir -p "$dir"
cd "$dir"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout ca.key -out ca.pem \
  -days 30 -subj "/CN=Corvane update test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout server.key \
  -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
  > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem \
  -days 30 -extfile server.ext 2>/dev/null
rm -f server.csr server.ext ca.srl
