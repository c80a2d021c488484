#!/usr/bin/env bash
# Installs the Debian 12 packages this project needs, only those missing.
# Usage: scripts/install-deps.sh [core|app|test|all]
set -euo pipefail

core=(build-essential cmake pkg-config libpugixml-dev)
app=(qt6-base-dev qt6-translations-l10n)
test=(libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils qpdf poppler-utils)

case "${1:-all}" in
  core) want=("${core[@]}") ;;
  app)  want=("${core[@]}" "${app[@]}") ;;
  test|all) want=("${core[@]}" "${app[@]}" "${test[@]}") ;;
  *) echo "usage: $0 [core|app|test|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
