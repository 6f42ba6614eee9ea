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

# The browser tests run on three engines: Chromium and WebKitGTK (under Xvfb) through Selenium,
# Firefox through puppeteer-core, which npm installs into build-web/node from the tests' lock file
# (Debian's npm, unless a node with its own npm is there already).
npm_package=$(command -v npm >/dev/null || echo npm)
# The site is made from this build's game files, and the tests compare with its game.
FROZE_EXTRA_PACKAGES="chromium chromium-driver python3-selenium python3-pil python3-numpy firefox-esr webkit2gtk-driver xvfb $npm_package ${FROZE_EXTRA_PACKAGES:-}" \
  FROZE_NATIVE_BUILD="$build_dir" scripts/web.sh build
mkdir -p build-web/node
cp tests/web/package.json tests/web/package-lock.json build-web/node/
echo "Installing puppeteer-core for the Firefox browser tests (npm ci into build-web/node)"
npm ci --prefix build-web/node --no-audit --no-fund --loglevel=error
FROZE_NATIVE_GAME="$(cd "$build_dir" && pwd)/game" /usr/bin/python3 tests/web/browser_test.py

scripts/windows.sh test
