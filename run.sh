#!/usr/bin/env bash
# Installs what is missing, builds and starts MedDesk. The first start lays out the data folder
# ($MEDDESK_HOME, else the user's application-data folder) with a demonstration account set.
# On a built tree the package check and the configure step are skipped while nothing they depend
# on changed: the package list is checked again when scripts/install-deps.sh changes, and the build
# files regenerate themselves when a CMakeLists.txt changes.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${BUILD_DIR:-build}
DEPS_STAMP="$BUILD_DIR/.install-deps.stamp"

deps_sum=$(cksum < scripts/install-deps.sh)
if [ ! -f "$DEPS_STAMP" ] || [ "$(cat "$DEPS_STAMP")" != "$deps_sum" ]; then
  ./scripts/install-deps.sh
  mkdir -p "$BUILD_DIR"
  printf '%s\n' "$deps_sum" > "$DEPS_STAMP"
fi

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
JOBS=${JOBS:-$(nproc)}
build=(cmake --build "$BUILD_DIR" -j "$JOBS" --target meddesk)
if command -v ninja >/dev/null 2>&1; then build=(ninja -C "$BUILD_DIR" -j "$JOBS" meddesk); fi
set +e
"${build[@]}" | grep -v '^ninja: \(Entering directory\|no work to do\)\|Re-checking globbed directories'
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || exit "$status"

exec "$BUILD_DIR/src/app/meddesk" "$@"
