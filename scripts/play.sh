#!/usr/bin/env bash
# Sets up and builds the game, then starts it in a window in the folder of its files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd "${FROZE_BUILD_DIR:-build}/game"
exec ./froze "$@"
