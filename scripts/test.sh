#!/usr/bin/env bash
# Sets up and builds the game, then runs every test: the unit and whole-program tests (ctest),
# the Debian package's checks, the web build in a headless browser, and the Windows build under
# wine. Extra arguments go to cmake's configure step.
#   FROZE_UNIT_TESTS_ONLY=1  the build and ctest alone (a sanitizer build, say)
#   FROZE_TEST_LOAD=1        the timing-sensitive stages (ctest, the browser tests, the Windows
#                            tests) pinned to cores 0 and 1 while stress-ng keeps them half busy
#   FROZE_JOBS=N             builds and ctest N at a time (default: the cores this script may use)
# Every stage runs, whatever became of the ones before; each one's output is also kept in
# $FROZE_BUILD_DIR/test-logs/STAGE.log, and a summary at the end gives each stage's result and
# time. The status is 1 when any stage failed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir=${FROZE_BUILD_DIR:-build}
jobs=${FROZE_JOBS:-$(nproc)}
# Xvfb lets the window tests open real windows; without it they are skipped.
extra="xvfb ${FROZE_EXTRA_PACKAGES:-}"
unset FROZE_EXTRA_PACKAGES

mkdir -p "$build_dir"
build_path=$(cd "$build_dir" && pwd)
logs=$build_path/test-logs
rm -rf "$logs"
mkdir -p "$logs"

# What the tools make for themselves (lintian's, wine's and the browsers' temporary files, the
# browsers' configuration and caches) goes into a folder of this run's, removed at the end:
# nothing stays in /tmp or $HOME. It has a short name: sockets made in it (chromium's, wine's)
# have a short limit on their path.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/froze-test.XXXXXX")
mkdir -p "$scratch/tmp" "$scratch/config" "$scratch/cache" "$scratch/data" "$scratch/state"
# Open to all as /tmp is: tests run the game as another user too, in folders made in it.
chmod 755 "$scratch"
chmod 1777 "$scratch/tmp"
export TMPDIR=$scratch/tmp XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache
export XDG_DATA_HOME=$scratch/data XDG_STATE_HOME=$scratch/state
# Output as it is printed, also through the log's pipe.
export PYTHONUNBUFFERED=1

pinned=()
stress_pid=""
stop_load() {
  if [ -n "$stress_pid" ]; then
    kill -TERM "$stress_pid" 2>/dev/null
    wait "$stress_pid" 2>/dev/null
    stress_pid=""
  fi
}
finish() {
  stop_load
  rm -rf "$scratch"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ -n "${FROZE_TEST_LOAD:-}" ]; then
  # shellcheck source=scripts/debian_packages.sh
  . scripts/debian_packages.sh
  install_debian_packages stress-ng util-linux || exit 1
  # Half of each of the two cores; the time limit ends it should this script be killed outright.
  stress-ng --cpu 2 --cpu-load 50 --taskset 0,1 --timeout 4h --quiet &
  stress_pid=$!
  pinned=(taskset -c "0,1")
  echo "Under load: stress-ng (process $stress_pid) keeps cores 0 and 1 half busy; ctest, the browser tests and the Windows tests run on those two cores."
fi

names=() results=() times=()
# Runs one stage: its name, then the command. A line says when a stage has been quiet for 30 s.
stage() {
  local name=$1 log started status ticker
  shift
  log=$logs/${name// /_}.log
  echo
  echo "=== $name ==="
  started=$SECONDS
  : >"$log"
  (
    while sleep 30; do
      if [ $(($(date +%s) - $(stat -c %Y "$log"))) -ge 30 ]; then
        echo "... $name: still running after $((SECONDS - started)) s"
      fi
    done
  ) &
  ticker=$!
  (set -e; "$@") 2>&1 | tee -a "$log"
  status=${PIPESTATUS[0]}
  kill "$ticker" 2>/dev/null
  wait "$ticker" 2>/dev/null
  names+=("$name")
  times+=($((SECONDS - started)))
  if [ "$status" -eq 0 ]; then results+=(passed); else results+=("FAILED ($status)"); fi
  echo "=== $name: ${results[-1]} in $((SECONDS - started)) s (log: $log) ==="
}

summary() {
  local i failed=0
  echo
  echo "Summary of scripts/test.sh${FROZE_TEST_LOAD:+ under load}:"
  for i in "${!names[@]}"; do
    printf '  %-16s %-12s %5d s\n' "${names[$i]}" "${results[$i]}" "${times[$i]}"
    [ "${results[$i]}" = passed ] || failed=1
  done
  if [ "$failed" -eq 0 ]; then
    printf '  %-16s %-12s %5d s\n' total passed "$SECONDS"
  else
    printf '  %-16s %-12s %5d s   (the logs are in %s)\n' total FAILED "$SECONDS" "$logs"
  fi
  return "$failed"
}

run_ctest() {
  # nproc inside the pinning: the cores the tests may use.
  # shellcheck disable=SC2016
  "${pinned[@]}" bash -c 'ctest --test-dir "$1" --output-on-failure -j "${FROZE_JOBS:-$(nproc)}"' - "$build_dir"
}

if [ -n "${FROZE_UNIT_TESTS_ONLY:-}" ]; then
  stage build env FROZE_EXTRA_PACKAGES="$extra" FROZE_JOBS="$jobs" scripts/setup.sh "$@"
  stage ctest run_ctest
  summary
  exit
fi

# One build for everything: setup.sh builds with the hardening flags that the package needs.
stage build env FROZE_EXTRA_PACKAGES="lintian desktop-file-utils appstream man-db fakeroot file $extra" \
  FROZE_JOBS="$jobs" scripts/setup.sh "$@"
stage ctest run_ctest
package_checks() {
  FROZE_JOBS=$jobs scripts/package.sh "$@" &&
    tests/package/check_package.sh "$build_dir"/package/froze_*.deb "$build_dir/game"
}
stage package package_checks "$@"

# The browser tests run on three engines: Chromium and WebKitGTK (under Xvfb) through Selenium,
# Firefox through puppeteer-core, which npm installs into build-web/node from the tests' lock file
# (Debian's npm, unless a node with its own npm is there already), its cache in build-web/npm.
web_build() {
  local npm_package
  npm_package=$(command -v npm >/dev/null || echo npm)
  # The site is made from this build's game files, and the tests compare with its game. A session
  # bus of their own keeps WebKit from looking for one.
  FROZE_EXTRA_PACKAGES="chromium chromium-driver python3-selenium python3-pil python3-numpy firefox-esr webkit2gtk-driver xvfb dbus-daemon $npm_package $extra" \
    FROZE_NATIVE_BUILD="$build_dir" scripts/web.sh build || return 1
  mkdir -p build-web/node
  cp tests/web/package.json tests/web/package-lock.json build-web/node/
  echo "Installing puppeteer-core for the Firefox browser tests (npm ci into build-web/node)"
  npm ci --prefix build-web/node --cache "$root/build-web/npm" --no-audit --no-fund --loglevel=error
}
browser_tests() {
  # The machine's sound card, or the lack of one, is none of the tests' business: the browsers
  # play into ALSA's null device, without the library's complaints about a missing card.
  printf 'pcm.!default { type null }\n' >"$scratch/asound.conf"
  # A session bus of their own, which starts no services (portals, accessibility), keeps WebKit
  # from looking for the desktop's; the bus daemon's own remarks go nowhere.
  cat >"$scratch/session-bus.conf" <<'XML'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
XML
  printf '#!/bin/sh\nexec dbus-daemon "$@" 2>/dev/null\n' >"$scratch/quiet-dbus-daemon"
  chmod +x "$scratch/quiet-dbus-daemon"
  # Under load the engines take turns (unless FROZE_WEB_ENGINES picks some): three browsers at
  # once on two half-busy cores starve WebKit's audio thread, which no page could play through.
  local engines=("${FROZE_WEB_ENGINES:-}") engine status=0
  [ -n "${FROZE_TEST_LOAD:-}" ] && [ -z "${FROZE_WEB_ENGINES:-}" ] && engines=(chromium firefox webkit)
  for engine in "${engines[@]}"; do
    env ${engine:+FROZE_WEB_ENGINES=$engine} ALSA_CONFIG_PATH="$scratch/asound.conf" NO_AT_BRIDGE=1 \
      FROZE_NATIVE_GAME="$build_path/game" "${pinned[@]}" dbus-run-session --config-file="$scratch/session-bus.conf" \
      --dbus-daemon="$scratch/quiet-dbus-daemon" -- /usr/bin/python3 tests/web/browser_test.py || status=1
  done
  return "$status"
}
stage "web build" web_build
stage "browser tests" browser_tests

# The cross-build first, on every core; then its tests (which find it made).
stage "windows build" scripts/windows.sh
stage "windows tests" "${pinned[@]}" scripts/windows.sh test

stop_load
summary
