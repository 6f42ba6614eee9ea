# Installs the Debian packages named that are not installed yet, through sudo when not root.
# Sourced by the scripts that set up a build. Arguments that start with "-" go to apt-get install.
#   install_debian_packages [--no-install-recommends] PACKAGE...
install_debian_packages() {
  local options=() missing=() package
  # sudo resets the environment: env sets the front end for apt-get itself. Without a terminal's
  # questions, a changed configuration file keeps the version the system has.
  local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900
    -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)
  for package in "$@"; do
    if [[ $package == -* ]]; then
      options+=("$package")
    elif ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  # On standard error, so that a script that hides the build's output still shows why it waits.
  echo "Missing Debian packages: ${missing[*]}" >&2
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Installing them needs root: run this script as root, or install sudo, or install them with" >&2
      echo "  apt-get install ${missing[*]}" >&2
      return 1
    fi
    apt=(sudo "${apt[@]}")
  fi
  echo "Installing them with apt-get: downloading and unpacking can take a few minutes." >&2
  # Another install may hold the package lock (a second setup running at once): wait for it.
  "${apt[@]}" update -q
  "${apt[@]}" install -y -q "${options[@]}" "${missing[@]}"
  echo "Installed: ${missing[*]}" >&2
}
