#!/usr/bin/env bash
# Installs what is missing, builds and starts MedDesk. The first start lays out the data folder
# ($MEDDESK_HOME, else the user's application-data folder) with a demonstration account set.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target meddesk

exec "$BUILD_DIR/src/app/meddesk" "$@"
