#!/usr/bin/env bash
# Builds the game for 64-bit Windows on Debian, and tests it under wine.
#   scripts/windows.sh          set up, cross-build, write the zip and the installer into
#                               build-windows/package/
#   scripts/windows.sh test     the same, then the Windows tests under wine
#   scripts/windows.sh bench    the same, then the Windows figures (sizes, pause accuracy)
# SDL2, zlib, libpng, adplug's FM emulators and GoogleTest are compiled from Debian's source
# packages, fetched into build-windows/ with a private package list: nothing on the system
# changes but the packages the build needs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-windows
mode=${1:-build}
case "$mode" in
  build|test|bench) ;;
  *) echo "usage: scripts/windows.sh [test|bench]" >&2; exit 2 ;;
esac
jobs=${FROZE_JOBS:-$(nproc)}

packages=(build-essential cmake pkg-config gzip console-data dpkg-dev mingw-w64 g++-mingw-w64-x86-64-posix
          gcc-mingw-w64-x86-64-posix wine64 wine nsis icoutils unzip)
if [ "$mode" != build ]; then
  # The tests compare with the Linux build and look at the window on a virtual screen.
  packages+=(libsdl2-dev libx11-dev libxrender-dev libadplug-dev libpng-dev libgtest-dev xvfb openbox
             xdotool x11-utils imagemagick)
fi
# shellcheck source=scripts/debian_packages.sh
. scripts/debian_packages.sh
install_debian_packages --no-install-recommends "${packages[@]}"

# wine's own folder for this build, made once and quietly.
export WINEPREFIX=$build/wine
export WINEDEBUG=-all
# No menu entries, file associations or icons of wine's own in the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# wine takes its file names from the locale: in the C locale it cannot spell a name beyond ASCII.
export LC_ALL=C.UTF-8
# wineserver keeps its socket in TMPDIR: below the build folder, not in /tmp; so do the tests'
# scratch folders.
export TMPDIR=$build/tmp
mkdir -p "$TMPDIR"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1
  wineserver --wait
fi
# One wineserver for the whole build and test session, up before the first program: one that
# ends when its last program has ended (three seconds later) can meet the next one starting.
# It keeps no stream of the script's open, so that a pipe from the script ends with the script.
# Status 2: one runs for this prefix already (another session's), and that one is used.
server_status=0
wineserver --persistent </dev/null >/dev/null 2>&1 || server_status=$?
case $server_status in
  0) trap 'wineserver --kill' EXIT
     # The session's services (services.exe, its devices, rpcss) start with the first program
     # of a new server: one that ends while they are still starting can hang at its end. A first
     # program that does nothing brings them up before anything else runs.
     wine cmd /c exit 0 ;;
  2) ;;
  *) echo "wineserver --persistent failed with status $server_status" >&2; exit 1 ;;
esac

# shellcheck source=scripts/debian_source.sh
. scripts/debian_source.sh
sources=$build/sources
debian_source_lists "$build/apt"
for package in libsdl2 libpng1.6 zlib adplug googletest; do
  [ -f "$sources/$package/debian/copyright" ] || debian_source "$build/apt" "$package" "$sources/$package"
done

# The libraries, each built once into one prefix.
prefix=$build/prefix
toolchain=$root/cmake/windows/toolchain.cmake
cross_cmake=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DFROZE_WINDOWS_PREFIX="$prefix" -DFROZE_WINE_FOLDER="$build"
             -DCMAKE_INSTALL_PREFIX="$prefix"
             -DCMAKE_BUILD_TYPE=Release)
build_library() {
  local name=$1
  shift
  [ -f "$build/libraries/$name.done" ] && return 0
  local log=$build/libraries/$name.log
  echo "Cross-building $name"
  # Its own lines go to the log; how far it is, every 15 seconds.
  (while sleep 15; do echo "  $name: $(grep -o '^\[ *[0-9]*%\]' "$log" | tail -n 1)"; done) &
  local ticker=$!
  local status=0
  { cmake -S "$sources/$name" -B "$build/libraries/$name" "${cross_cmake[@]}" "$@" >"$log" 2>&1 &&
      cmake --build "$build/libraries/$name" -j "$jobs" "${target[@]}" >>"$log" 2>&1; } || status=$?
  kill "$ticker"
  wait "$ticker" 2>/dev/null || true
  if [ "$status" != 0 ]; then
    tail -n 30 "$log"
    return "$status"
  fi
  touch "$build/libraries/$name.done"
}
mkdir -p "$build/libraries"
target=(--target install)
# Debian's zlib source lacks the DLL's resource file: the static library alone.
if [ ! -f "$build/libraries/zlib.done" ]; then
  target=(--target zlibstatic)
  build_library zlib
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$build/libraries/zlib/libzlibstatic.a" "$prefix/lib/libz.a" 2>/dev/null ||
    cp "$build/libraries/zlib/libz.a" "$prefix/lib/libz.a"
  cp "$sources/zlib/zlib.h" "$build/libraries/zlib/zconf.h" "$prefix/include/"
  target=(--target install)
fi
build_library libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
build_library libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build_library googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF

# The game; its picture, song and icon tools run under wine at build time.
game_build=$build/game
cmake -S . -B "$game_build" "${cross_cmake[@]}" -DFROZE_WERROR=ON -DADPLUG_SOURCE_DIR="$sources/adplug" \
  -DFROZE_WINDOWS_SOURCES="$sources" >/dev/null
cmake --build "$game_build" -j "$jobs"

# The zip and the installer (cmake/windows/Package.cmake): the game, its files, and every licence
# inside.
version=$(sed -n 's/^project(froze VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
package=$build/package
rm -rf "$package" "$game_build/package"
(cd "$game_build" && cpack -G "ZIP;NSIS" >/dev/null)
mkdir -p "$package"
zip_file=$package/froze-$version-windows-x64.zip
installer=$package/froze-$version-setup.exe
cp "$game_build/package/$(basename "$zip_file")" "$game_build/package/$(basename "$installer")" "$package/"
echo "Wrote $zip_file"
echo "Wrote $installer"
build_seconds=$SECONDS
echo "Windows build: $build_seconds s"

[ "$mode" = build ] && exit 0

# The Linux build the Windows one is held against: the README's build (scripts/test.sh made it).
linux_build=${FROZE_BUILD_DIR:-build}
[ -x "$linux_build/game/froze" ] || scripts/setup.sh >/dev/null

if [ "$mode" = test ]; then
  SECONDS=0
  ctest --test-dir "$game_build" --output-on-failure -j "$jobs"
  FROZE_LINUX_GAME=$root/$linux_build/game FROZE_WINDOWS_GAME=$game_build/game FROZE_WINDOWS_PACKAGE=$package \
    /usr/bin/python3 tests/windows/windows_test.py
  echo "Windows tests: $SECONDS s (after a build of $build_seconds s)"
  exit 0
fi

# The figures: sizes, pause lateness on Linux and under wine in one run, a whole cross-build.
cmake --build "$linux_build" -j "$jobs" --target pause_lateness >/dev/null
echo "froze.exe, stripped: $(unzip -p "$zip_file" "froze-$version/froze.exe" | wc -c) bytes"
echo "zip:                 $(stat -c %s "$zip_file") bytes"
echo "installer:           $(stat -c %s "$installer") bytes"
# shellcheck disable=SC2016
XDG_CACHE_HOME=$TMPDIR/cache bench/on_virtual_screen.sh 1280x1024 bash -c '"$1" Linux && wine "$2" "Windows under wine"' - \
  "$linux_build/bench/pause_lateness" "$game_build/bench/pause_lateness.exe"
clone=$(mktemp -d)
git clone -q "$root" "$clone/froze"
SECONDS=0
(cd "$clone/froze" && scripts/windows.sh >"$clone/build.log" 2>&1) || { tail -n 30 "$clone/build.log"; exit 1; }
echo "a whole cross-build from a fresh clone (sources fetched, libraries and game built, packed): $SECONDS s"
rm -rf "$clone"
