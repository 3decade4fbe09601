#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, only those missing.
# Idempotent and non-interactive; must run as root on Debian 12 (or via sudo when available).
set -euo pipefail

PKGS=(g++ cmake ninja-build pkg-config make
      qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-serialport-dev
      libssl-dev libzint-dev libcups2-dev libbenchmark-dev libsqlite3-dev libpq-dev
      postgresql xvfb xauth fonts-dejavu-core poppler-utils ccache
      qt6-translations-l10n)
# Test-only: barcodes printed by the report layer are read back with zbarimg.
PKGS+=(zbar-tools)
# Test-only: an independent Blowfish implementation for the cipher's known answers.
PKGS+=(libcrypto++-dev)

missing=()
for p in "${PKGS[@]}"; do
  st=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$st" == "install ok installed" ]] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: these packages are missing and this user cannot install them: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
