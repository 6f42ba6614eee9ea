#!/usr/bin/env bash
# Sets up and builds the game, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh "$@"
ctest --test-dir "${FROZE_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
