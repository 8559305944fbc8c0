#!/usr/bin/env bash
# Makes the test certificate authority and the 127.0.0.1 server certificate that testing/FakeCloud
# serves TLS with (testing/testdata/tls/). Run once; the files are committed. The authority is
# trusted only by the tests that name its file; nothing else ever sees these keys.
set -euo pipefail
out="$(dirname "$0")/../testing/testdata/tls"
mkdir -p "$out"
cd "$out"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 36500 \
  -subj "/CN=Velto test authority" -keyout ca.key -out ca.pem \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=127.0.0.1" \
  -keyout server.key -out server.csr
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n' > ext.cnf
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 36500 -extfile ext.cnf -out server.pem
rm -f server.csr ext.cnf ca.srl ca.key
