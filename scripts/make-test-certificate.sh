#!/usr/bin/env bash
# Makes a throwaway code-signing certificate for the tests: DIR/test.p12 (key and certificate, for
# scripts/build-windows.sh) and DIR/test.pem (the certificate, to verify with). The password is taken
# from EEB_SIGN_PASSWORD, which must be set, and never put on a command line.
# Usage: EEB_SIGN_PASSWORD=… scripts/make-test-certificate.sh DIR
set -euo pipefail
dir=$1
: "${EEB_SIGN_PASSWORD:?EEB_SIGN_PASSWORD must hold the password}"
days=2
mkdir -p "$dir"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/test.key" -out "$dir/test.pem" -days "$days" \
  -subj "/CN=Tandor eEB Test/O=Tandor" -addext "extendedKeyUsage=codeSigning" \
  -addext "keyUsage=critical,digitalSignature" 2>/dev/null
openssl pkcs12 -export -inkey "$dir/test.key" -in "$dir/test.pem" -out "$dir/test.p12" -passout env:EEB_SIGN_PASSWORD
rm -f "$dir/test.key"
