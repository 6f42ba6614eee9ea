#!/usr/bin/env bash
# Runs a command on a virtual X screen of the given size (and colour depth, 24 bits unless given),
# with a window manager, so that window benchmarks and hand checks see what a desktop does (full
# screen, focus, resizing):
#   bench/on_virtual_screen.sh 3840x2160 build/bench/window_cost --fullscreen
#   bench/on_virtual_screen.sh 1920x1080x16 build/bench/window_cost
# FROZE_XVFB_ARGS adds options of the server's, such as `-extension RENDER` to go without it.
# Installs Xvfb, openbox, xdotool and imagemagick from Debian when they are missing. The command
# finds the screen in DISPLAY; the screen and the window manager end with it.
set -euo pipefail

if [ $# -lt 2 ] || ! [[ $1 =~ ^[0-9]+x[0-9]+(x[0-9]+)?$ ]]; then
  echo "usage: $0 WIDTHxHEIGHT[xDEPTH] COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
screen=$1
[[ $screen =~ ^[0-9]+x[0-9]+$ ]] && screen=${screen}x24
shift

# shellcheck source=../scripts/debian_packages.sh
source "$(dirname "$0")/../scripts/debian_packages.sh"
install_debian_packages --no-install-recommends xvfb openbox xdotool imagemagick x11-utils

# -displayfd lets the server pick a free display number and tell it once it is ready.
work=$(mktemp -d)
server=""
manager=""
finish() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
# shellcheck disable=SC2086
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp ${FROZE_XVFB_ARGS:-} 3>"$work/display" 2>"$work/server.log" &
server=$!
for _ in $(seq 600); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if ! [ -s "$work/display" ]; then
  echo "$0: waited 60 s for the virtual screen:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"
# For benchmarks that count the server's share of drawing too.
export FROZE_XSERVER_PID=$server
# Openbox grabs the Print key by default; the game's screenshot key must reach the window. It
# keeps only Alt+F4, which closes a window as every desktop does.
cat >"$work/rc.xml" <<'EOF'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
</openbox_config>
EOF
openbox --config-file "$work/rc.xml" >"$work/manager.log" 2>&1 &
manager=$!
# A window manager announces itself on the root window.
for _ in $(seq 600); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  echo "$0: waited 60 s for the window manager:" >&2
  cat "$work/manager.log" >&2
  exit 1
fi
status=0
"$@" || status=$?
exit $status
