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
jobs=$(nproc)
started=$(date +%s.%N)

packages=(build-essential cmake pkg-config gzip console-data dpkg-dev mingw-w64 g++-mingw-w64-x86-64-posix
          gcc-mingw-w64-x86-64-posix wine64 wine nsis icoutils zip unzip)
if [ "$mode" != build ]; then
  # The tests compare with the Linux build and look at the window on a virtual screen.
  packages+=(libsdl2-dev libx11-dev libxrender-dev libadplug-dev libpng-dev libgtest-dev xvfb openbox
             xdotool x11-utils imagemagick)
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends \
    "${missing[@]}"
fi

# wine's own folder for this build, made once and quietly.
export WINEPREFIX=$build/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1
  wineserver --wait
fi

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
cross_cmake=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DFROZE_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix"
             -DCMAKE_BUILD_TYPE=Release)
build_library() {
  local name=$1
  shift
  [ -f "$build/libraries/$name.done" ] && return 0
  echo "Cross-building $name"
  cmake -S "$sources/$name" -B "$build/libraries/$name" "${cross_cmake[@]}" "$@" >"$build/libraries/$name.log" 2>&1
  cmake --build "$build/libraries/$name" -j "$jobs" "${target[@]}" >>"$build/libraries/$name.log" 2>&1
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

# The game, its tools run under wine at build time.
game_build=$build/game
cmake -S . -B "$game_build" "${cross_cmake[@]}" -DCMAKE_BUILD_TYPE=Release -DFROZE_WERROR=ON \
  -DADPLUG_SOURCE_DIR="$sources/adplug" -DFROZE_WINDOWS_SOURCES="$sources" >/dev/null
cmake --build "$game_build" -j "$jobs"
(cd "$game_build" && cpack -G ZIP >/dev/null && cpack -G NSIS >/dev/null)
echo "Wrote $(ls "$game_build"/package/*.zip "$game_build"/package/*.exe | tr '\n' ' ')"
build_seconds=$(echo "$(date +%s.%N) - $started" | bc)
echo "Windows build: $build_seconds s"
