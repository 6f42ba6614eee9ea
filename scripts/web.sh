#!/usr/bin/env bash
# Builds the game for the web browser into build-web/site/ and serves it on localhost.
#   scripts/web.sh          set up, build, serve on http://localhost:8080/ (PORT changes it)
#   scripts/web.sh build    set up and build only
# The FM emulator is compiled from Debian's own adplug source package, fetched into build-web/
# with a private package list: nothing on the system changes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-web
mode=${1:-serve}
case "$mode" in
  serve|build) ;;
  *) echo "usage: scripts/web.sh [build]" >&2; exit 2 ;;
esac

# A native build makes the game's files (pictures, song, icons), the page's copy of the first
# screen, and the headless game the browser tests compare with: the one FROZE_NATIVE_BUILD names
# when it is there already (the test script's), else one of its own in build-web/native.
if [ -n "${FROZE_NATIVE_BUILD:-}" ]; then
  native=$(cd "$FROZE_NATIVE_BUILD" && pwd)
  [ -x "$native/game/froze" ] || { echo "no native build in $native: run scripts/setup.sh first" >&2; exit 1; }
  # shellcheck source=scripts/debian_packages.sh
  . scripts/debian_packages.sh
  # shellcheck disable=SC2086
  install_debian_packages emscripten dpkg-dev terser zopfli icoutils ${FROZE_EXTRA_PACKAGES:-}
  cmake --build "$native" --target froze_first_screen
else
  native=$build/native
  echo "Building the game natively into $native for its files and the page's first screen"
  FROZE_BUILD_DIR=$native FROZE_EXTRA_PACKAGES="emscripten dpkg-dev terser zopfli icoutils ${FROZE_EXTRA_PACKAGES:-}" \
    FROZE_BUILD_TARGET="froze_play froze_icons froze_first_screen" scripts/setup.sh -DFROZE_WINDOWED=OFF -DFROZE_WERROR=ON
fi

# Debian's emcc runs its JavaScript tools with the node on PATH; they need Debian's own modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

adplug=$build/adplug
if [ ! -f "$adplug/src/nukedopl.c" ]; then
  # shellcheck source=scripts/debian_source.sh
  . scripts/debian_source.sh
  echo "Fetching Debian's source package of adplug into $adplug"
  debian_source_lists "$build/apt"
  debian_source "$build/apt" adplug "$adplug"
fi

emcmake cmake -S web -B "$build/wasm" -DCMAKE_BUILD_TYPE=MinSizeRel -DFROZE_WERROR=ON \
  -DADPLUG_SOURCE_DIR="$adplug" -DFROZE_GAME_FILES="$native/game" \
  -DFROZE_SITE_DIR="$build/site" -DFROZE_ICON_DIR="$native/icons/hicolor" \
  -DFROZE_FIRST_SCREEN="$native/web/first_screen.js" >/dev/null
cmake --build "$build/wasm" -j 4
echo "site built in $build/site"

if [ "$mode" = serve ]; then
  port=${PORT:-8080}
  echo "serving on http://localhost:$port/ (Ctrl+C stops)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$build/site" "$port"
fi
