#!/usr/bin/env bash
# Sets up and builds the game, then runs every test: the unit and whole-program tests (ctest),
# the Debian package's checks, the web build in a headless browser, and the Windows build under
# wine. Extra arguments go to
# cmake's configure step. FROZE_UNIT_TESTS_ONLY=1 runs ctest alone (a sanitizer build, say).
set -euo pipefail
cd "$(dirname "$0")/.."
# Xvfb lets the window tests open real windows; without it they are skipped.
extra="xvfb ${FROZE_EXTRA_PACKAGES:-}"
build_dir=${FROZE_BUILD_DIR:-build}
if [ -n "${FROZE_UNIT_TESTS_ONLY:-}" ]; then
  FROZE_EXTRA_PACKAGES="$extra" scripts/setup.sh "$@"
  ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
  exit 0
fi

# The tests run on the build that the package is made of: the program is compiled once.
FROZE_EXTRA_PACKAGES="lintian desktop-file-utils appstream man-db $extra" scripts/package.sh "$@"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
tests/package/check_package.sh "$build_dir"/package/froze_*.deb "$build_dir/game"

FROZE_EXTRA_PACKAGES="chromium chromium-driver python3-selenium ${FROZE_EXTRA_PACKAGES:-}" scripts/web.sh build
/usr/bin/python3 tests/web/browser_test.py

scripts/windows.sh test
