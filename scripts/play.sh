#!/usr/bin/env bash
# Sets up and builds the game (the program and its files, not the tests), then starts it in a
# window in the folder of its files.
set -euo pipefail
cd "$(dirname "$0")/.."
FROZE_BUILD_TARGET=froze_play scripts/setup.sh
cd "${FROZE_BUILD_DIR:-build}/game"
exec ./froze "$@"
