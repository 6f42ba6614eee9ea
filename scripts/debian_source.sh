# Fetches Debian source packages into a build folder with a private package list made from the
# machine's own mirrors: nothing on the system changes. Sourced by the scripts that compile a
# library from Debian's source (web.sh, windows.sh).
#   debian_source_lists APT_DIR            make the private lists (once per build folder)
#   debian_source APT_DIR PACKAGE DEST     unpack PACKAGE's newest fetchable version as DEST

# apt-get or apt-cache (COMMAND) with the private lists in APT_DIR.
debian_apt() {
  local apt_dir command=$2
  apt_dir=$(realpath -m "$1")
  shift 2
  "$command" -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources" \
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User=root "$@"
}

debian_source_lists() {
  local apt_dir=$1 file
  [ -f "$apt_dir/lists.done" ] && return 0
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial"
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file"
    echo
  done > "$apt_dir/sources/debian.sources"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$apt_dir/sources/main.list"
  fi
  debian_apt "$apt_dir" apt-get update -q >"$apt_dir/update.log"
  touch "$apt_dir/lists.done"
}

# A mirror sometimes lacks the files of the newest (security) version: each older version the
# lists know of is tried in turn, newest first.
debian_source() {
  local apt_dir package=$2 dest version unpacked
  apt_dir=$(realpath -m "$1")
  dest=$(realpath -m "$3")
  local work=$apt_dir/work-$package
  rm -rf "$work" "$dest"
  mkdir -p "$work"
  for version in $(debian_apt "$apt_dir" apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -u -r -V); do
    if (cd "$work" && debian_apt "$apt_dir" apt-get source -q "$package=$version" >>"$apt_dir/source-$package.log" 2>&1); then
      unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
      if [ -n "$unpacked" ]; then
        mkdir -p "$(dirname "$dest")"
        mv "$unpacked" "$dest"
        rm -rf "$work"
        return 0
      fi
    fi
    rm -rf "${work:?}"/*
  done
  echo "no version of Debian's source package $package could be fetched (see $apt_dir/source-$package.log)" >&2
  return 1
}
