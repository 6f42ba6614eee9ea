#!/usr/bin/env bash
# Installs the Debian packages the game needs (through sudo when not root), then configures and
# builds it into build/ (or $FROZE_BUILD_DIR). Extra arguments go to cmake's configure step.
# FROZE_INSTALL_ONLY=1 stops after the packages, for a script that builds in its own way.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config gzip libsdl2-dev libx11-dev libxrender-dev libadplug-dev libpng-dev console-data
          libgtest-dev ${FROZE_EXTRA_PACKAGES:-})
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  # On standard error, so that a script that hides the build's output still shows why it waits.
  echo "Missing Debian packages: ${missing[*]}" >&2
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Installing them needs root: run this script as root, or install sudo, or install them with" >&2
      echo "  apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo="sudo"
  fi
  echo "Installing them with apt-get: downloading and unpacking can take a few minutes." >&2
  # Another install may hold the package lock (a second setup running at once): wait for it.
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -q "${missing[@]}"
  echo "Installed: ${missing[*]}" >&2
fi

[ -n "${FROZE_INSTALL_ONLY:-}" ] && exit 0

build_dir=${FROZE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
