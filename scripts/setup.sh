#!/usr/bin/env bash
# Installs the Debian packages the game needs (through sudo when not root), then configures and
# builds it into build/ (or $FROZE_BUILD_DIR). Extra arguments go to cmake's configure step.
# FROZE_INSTALL_ONLY=1 stops after the packages, for a script that builds in its own way.
# FROZE_BUILD_TARGET names the targets to build in place of all (froze_play: the game and its files).
# The build takes Debian's hardening flags, as the package does, so that playing, testing and
# packaging share one build; FROZE_PLAIN_FLAGS=1 leaves them out (sanitizer and fuzz builds).
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=scripts/debian_packages.sh
. scripts/debian_packages.sh
# shellcheck disable=SC2086
install_debian_packages build-essential dpkg-dev cmake pkg-config gzip libsdl2-dev libx11-dev libxrender-dev \
  libadplug-dev libpng-dev console-data libgtest-dev ${FROZE_EXTRA_PACKAGES:-}

[ -n "${FROZE_INSTALL_ONLY:-}" ] && exit 0

flags=()
if [ -z "${FROZE_PLAIN_FLAGS:-}" ]; then
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  flags=(-DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)")
fi
build_dir=${FROZE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" "${flags[@]}" "$@" >/dev/null
# shellcheck disable=SC2086
cmake --build "$build_dir" -j "${FROZE_JOBS:-$(nproc)}" ${FROZE_BUILD_TARGET:+--target $FROZE_BUILD_TARGET}
