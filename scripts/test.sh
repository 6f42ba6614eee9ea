#!/usr/bin/env bash
# Sets up and builds the game, then runs every test: the unit and whole-program tests (ctest),
# the Debian package's checks, the web build in a headless browser, and the Windows build under
# wine. Extra arguments go to
# cmake's configure step. FROZE_UNIT_TESTS_ONLY=1 runs ctest alone (a sanitizer build, say).
set -euo pipefail
cd "$(dirname "$0")/.."
# Xvfb lets the window tests open real windows; without it they are skipped.
FROZE_EXTRA_PACKAGES="xvfb ${FROZE_EXTRA_PACKAGES:-}" scripts/setup.sh "$@"
ctest --test-dir "${FROZE_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
[ -n "${FROZE_UNIT_TESTS_ONLY:-}" ] && exit 0

FROZE_EXTRA_PACKAGES="lintian desktop-file-utils appstream man-db ${FROZE_EXTRA_PACKAGES:-}" \
  scripts/package.sh "$@"
tests/package/check_package.sh "${FROZE_BUILD_DIR:-build}"/package/froze_*.deb "${FROZE_BUILD_DIR:-build}/game"

FROZE_EXTRA_PACKAGES="chromium chromium-driver python3-selenium ${FROZE_EXTRA_PACKAGES:-}" scripts/web.sh build
/usr/bin/python3 tests/web/browser_test.py

scripts/windows.sh test
