# Installs the Debian packages named that are not installed yet, through sudo when not root.
# Sourced by the scripts that set up a build. Arguments that start with "-" go to apt-get install.
#   install_debian_packages [--no-install-recommends] PACKAGE...
install_debian_packages() {
  local options=() missing=() package sudo=""
  for package in "$@"; do
    if [[ $package == -* ]]; then
      options+=("$package")
    elif ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Installing packages needs root: run this as root, or install sudo first." >&2
      return 1
    fi
    sudo="sudo"
  fi
  # Another install may hold the package lock (a second setup running at once): wait for it.
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -q "${options[@]}" "${missing[@]}"
}
