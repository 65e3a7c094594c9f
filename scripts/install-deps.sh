#!/usr/bin/env bash
# Installs the Debian packages MedDesk needs to build, run and test.
# Safe to run again: only missing packages are installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6opengl6-dev
  qt6-charts-dev qt6-multimedia-dev qt6-l10n-tools qt6-translations-l10n
  libsodium-dev libssl-dev
  libxlsxwriter-dev libzint-dev libzip-dev libfreexl-dev libshp-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpq-dev postgresql postgresql-client
  sqlite3 libsqlite3-dev
  poppler-utils cups-client zbar-tools
  fonts-noto-cjk fonts-dejavu-core fonts-droid-fallback
  xvfb
  hledger
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
