#!/usr/bin/env bash
# Installs what is missing, builds with all warnings, starts a private PostgreSQL cluster and
# runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

./scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMEDDESK_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"

PGDIR=$(mktemp -d /tmp/meddesk-pg.XXXXXX)
cleanup() { "$ROOT/scripts/pg-test-server.sh" stop "$PGDIR"; }
trap cleanup EXIT
if port=$(./scripts/pg-test-server.sh start "$PGDIR"); then
  export MEDDESK_TEST_PG="127.0.0.1:$port"
  echo "PostgreSQL test server on $MEDDESK_TEST_PG"
else
  echo "PostgreSQL test server could not start" >&2
  # With CI set a missing server is a failure, never a skip.
  if [ -n "${CI:-}" ]; then exit 1; fi
fi

export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS" "$@"
