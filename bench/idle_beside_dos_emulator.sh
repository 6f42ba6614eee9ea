#!/usr/bin/env bash
# The idle main menu's CPU beside a DOS emulator's, in one run on one virtual screen: the game's
# own idle_cpu benchmark, then Debian's dosbox sitting at its own prompt (no program run in it),
# which emulates the machine without pause whether anything happens or not. Installs dosbox
# when it is missing.
#   bench/idle_beside_dos_emulator.sh [BUILD]    (BUILD defaults to build/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
if [ "${FROZE_ON_VIRTUAL_SCREEN:-}" != 1 ]; then
  # shellcheck source=../scripts/debian_packages.sh
  source "$here/../scripts/debian_packages.sh"
  install_debian_packages --no-install-recommends dosbox
  cmake --build "$build" --target idle_cpu >/dev/null
  FROZE_ON_VIRTUAL_SCREEN=1 exec "$here/on_virtual_screen.sh" 1920x1080 "$0" "$build"
fi

measured=10
(cd "$build/bench" && ./idle_cpu) | tee "$build/bench/idle_cpu.txt"
game=$(sed -n 's/^main menu idle in a window: .* = \([0-9.]*\)% of one core$/\1/p' "$build/bench/idle_cpu.txt")

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home SDL_AUDIODRIVER=dummy dosbox -noconsole >"$home/dosbox.log" 2>&1 &
emulator=$!
sleep 3  # its window and prompt
ticks() { awk '{ print $14 + $15 }' "/proc/$emulator/stat"; }
before=$(ticks)
start=$(date +%s.%N)
sleep "$measured"
after=$(ticks)
end=$(date +%s.%N)
kill "$emulator"
wait "$emulator" 2>/dev/null || true
awk -v game="$game" -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v wall="$(echo "$end - $start" | bc)" 'BEGIN {
  emulator = 100 * ticks / hz / wall
  printf "dosbox idle at its own prompt: %.2f%% of one core over %.1f s\n", emulator, wall
  printf "the game idle at its main menu: %.2f%%, 1/%.0f of the emulator'\''s (goal: at most 1/20)\n", game, emulator / game
}'
