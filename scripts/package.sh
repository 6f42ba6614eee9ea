#!/usr/bin/env bash
# Sets up and builds the game with Debian's hardening flags, then writes its Debian package into
# build/package/ (or $FROZE_BUILD_DIR/package/). Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FROZE_BUILD_DIR:-build}

# setup.sh's build has the hardening flags already: the one that play.sh and the tests use.
FROZE_EXTRA_PACKAGES="fakeroot file ${FROZE_EXTRA_PACKAGES:-}" scripts/setup.sh "$@"

rm -f "$build_dir"/package/froze_*.deb
(cd "$build_dir" && fakeroot cpack -G DEB >/dev/null)
package=$(ls "$build_dir"/package/froze_*.deb)
echo "Wrote $package"
# Fresh Debian has no sudo, and root needs none.
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo "
echo "Install it with:  ${sudo}apt-get install ./$package"
echo "Remove it with:   ${sudo}apt-get remove froze"
