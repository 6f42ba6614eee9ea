#!/usr/bin/env bash
# Records sessions of real play in a window, the stored sessions that the tests replay: a virtual
# screen with a window manager (bench/on_virtual_screen.sh), and scripts/window_player.py typing
# with xdotool. For each, writes NAME.record and NAME.trace (the window's own trace) into OUT_DIR,
# then checks that replaying the record headless gives that trace again:
#   beginner_level    the first Beginner level played through, the window closed at the next briefing
#   practice_closed   the practice game with the other FM emulator, the window closed during play
#   usage: scripts/record_window_session.sh [OUT_DIR [NAME]]
# OUT_DIR defaults to tests/replay/sessions, NAME to both; the build is $FROZE_BUILD_DIR or build/.
set -euo pipefail
cd "$(dirname "$0")/.."
out_dir=${1:-tests/replay/sessions}
names=${2:-beginner_level practice_closed}
build_dir=${FROZE_BUILD_DIR:-build}
froze="$build_dir/game/froze"
[ -x "$froze" ] || { echo "build the game first (scripts/setup.sh)" >&2; exit 1; }

# A virtual screen of its own with a window manager (bench/on_virtual_screen.sh), this script
# run again on it.
if [ -z "${FROZE_ON_VIRTUAL_SCREEN:-}" ]; then
  FROZE_ON_VIRTUAL_SCREEN=1 exec bench/on_virtual_screen.sh 1920x1080 scripts/record_window_session.sh "$@"
fi
# shellcheck source=debian_packages.sh
source scripts/debian_packages.sh
install_debian_packages xdotool x11-utils python3

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Each wait for the game has a limit, and says what it was.
wait_for() {
  local what=$1 tries
  shift
  for ((tries = 0; tries < 600; tries++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "waited 60 s for $what" >&2
  exit 1
}

mkdir -p "$work/game" "$out_dir"
out_dir=$(realpath "$out_dir")
froze=$(realpath "$froze")
cp "$build_dir"/game/*.bmp "$build_dir"/game/*.qvx "$work/game/"

record_session() {
  local name=$1 mode=$2
  shift 2
  local record="$out_dir/$name.record" trace="$out_dir/$name.trace"
  # A home of its own: no settings of the player's, and the screenshots, which the player looks
  # at, in a folder of the script's.
  (cd "$work/game" && HOME="$work/home" XDG_CONFIG_HOME= exec "$froze" --record "$record" --trace "$trace" "$@" >"$work/froze.out" 2>"$work/froze.err") &
  local froze_pid=$!
  pids+=("$froze_pid")
  # The game's window, or the game's end without one.
  # shellcheck disable=SC2016
  wait_for "the game's window" bash -c '! kill -0 "$1" || xdotool search --name "TundRalia FroZe"' - "$froze_pid"
  kill -0 "$froze_pid" 2>/dev/null || { echo "froze ended without a window:" >&2; cat "$work/froze.err" >&2; exit 1; }
  xdotool search --name "TundRalia FroZe" windowactivate >/dev/null
  python3 scripts/window_player.py "$work/home/Pictures/froze" "$trace" "$mode"
  wait "$froze_pid" || { echo "froze ended with status $?:" >&2; cat "$work/froze.err" >&2; exit 1; }

  "$froze" --headless --data "$work/game" --replay "$record" --trace "$work/replayed.trace" >/dev/null
  if ! diff -q "$trace" "$work/replayed.trace" >/dev/null; then
    echo "the headless replay of $name does not give the window's trace:" >&2
    diff "$trace" "$work/replayed.trace" | head -20 >&2
    exit 1
  fi
  echo "recorded $record ($(wc -l <"$record") lines, $(grep -c '^key' "$record") keys) and $trace"
}

for name in $names; do
  case $name in
    beginner_level) record_session "$name" level ;;
    practice_closed) record_session "$name" practice --opl mame ;;
    *) echo "no such session: $name" >&2; exit 2 ;;
  esac
done
