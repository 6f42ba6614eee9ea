#!/usr/bin/env bash
# Sets up and builds the game with Debian's hardening flags, then writes its Debian package into
# build/package/ (or $FROZE_BUILD_DIR/package/). Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
export FROZE_EXTRA_PACKAGES="dpkg-dev fakeroot file ${FROZE_EXTRA_PACKAGES:-}"
build_dir=${FROZE_BUILD_DIR:-build}

# setup.sh installs what the build needs (dpkg-buildflags among it); the build is made once, here.
FROZE_INSTALL_ONLY=1 scripts/setup.sh
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build_dir" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

rm -f "$build_dir"/package/froze_*.deb
(cd "$build_dir" && fakeroot cpack -G DEB >/dev/null)
package=$(ls "$build_dir"/package/froze_*.deb)
echo "Wrote $package"
# Fresh Debian has no sudo, and root needs none.
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo "
echo "Install it with:  ${sudo}apt-get install ./$package"
echo "Remove it with:   ${sudo}apt-get remove froze"
