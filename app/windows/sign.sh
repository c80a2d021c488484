#!/usr/bin/env bash
# Signs Windows programs, setup programs and MSI packages in place with osslsigncode (SHA-256) when the
# environment names a certificate; without one only sets the programs' PE checksum (signing sets it too).
#   EEB_SIGN_CERTIFICATE  a PKCS#12 file (.pfx/.p12) with the code-signing certificate and its key
#   EEB_SIGN_PASSWORD     its password (read from the environment, never put on a command line)
#   EEB_SIGN_TIMESTAMP    optional: the URL of an RFC 3161 time-stamp server
# Usage: sign.sh WEBSITE FILE...   (WEBSITE: the product's address, shown with the signature)
set -euo pipefail
here=$(dirname "$0")
website=$1
shift

for file in "$@"; do
  if [ -z "${EEB_SIGN_CERTIFICATE:-}" ]; then
    case "$file" in *.msi) ;; *) perl "$here/pe-checksum.pl" "$file" ;; esac
    continue
  fi
  [ -f "$EEB_SIGN_CERTIFICATE" ] || {
    echo "sign.sh: EEB_SIGN_CERTIFICATE names no file" >&2
    exit 1
  }
  timestamp=()
  [ -z "${EEB_SIGN_TIMESTAMP:-}" ] || timestamp=(-ts "$EEB_SIGN_TIMESTAMP")
  signed=$file.signing
  rm -f "$signed"
  # The password goes through a pipe, so that no process list or log shows it.
  printf '%s' "${EEB_SIGN_PASSWORD:-}" |
    osslsigncode sign -pkcs12 "$EEB_SIGN_CERTIFICATE" -readpass /dev/stdin -h sha256 \
      -n "Tandor eEB" -i "$website" "${timestamp[@]}" -in "$file" -out "$signed" >/dev/null || {
    rm -f "$signed"
    echo "sign.sh: could not sign $file" >&2
    exit 1
  }
  mv -f "$signed" "$file"
done
