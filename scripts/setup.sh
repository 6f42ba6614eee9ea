#!/usr/bin/env bash
# Installs the Debian packages the game needs (through sudo when not root), then configures and
# builds it into build/ (or $FROZE_BUILD_DIR). Extra arguments go to cmake's configure step.
# FROZE_INSTALL_ONLY=1 stops after the packages, for a script that builds in its own way.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=scripts/debian_packages.sh
. scripts/debian_packages.sh
# shellcheck disable=SC2086
install_debian_packages build-essential cmake pkg-config gzip libsdl2-dev libx11-dev libxrender-dev libadplug-dev \
  libpng-dev console-data libgtest-dev ${FROZE_EXTRA_PACKAGES:-}

[ -n "${FROZE_INSTALL_ONLY:-}" ] && exit 0

build_dir=${FROZE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
