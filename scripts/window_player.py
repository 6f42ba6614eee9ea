#!/usr/bin/env python3
"""Plays froze in a window, as a player at the keyboard would.

It types with xdotool into the focused window and looks at the screen through the game's own
F12 key (PrintScreen's twin, which no window manager takes), which saves a PNG into
SHOT_DIRECTORY (the froze folder of the pictures folder of the game's HOME): each look finds the
falling flake and the target, and moves the target under the flake, except for every sixth flake,
which it lets fall where it will. Through the menus it types each key once the game's trace shows
that it took the one before (the game keeps keys typed ahead, so none is lost).

  level:    the first Beginner level; once it is over (the target is gone from the screen), the
            player closes the window at the next level's briefing.
  practice: the practice game for a while, a step faster for a while, then the player closes the
            window in the middle of a flake's fall.

usage: window_player.py SHOT_DIRECTORY TRACE level|practice
"""
import os
import subprocess
import sys
import time

from indexed_png import read_indexed_png

FLAKE, TARGET = 15, 2  # attributes of the flake and the target
LIMIT = 60  # seconds that any wait for the game may take before the player gives up, saying why


def wait_for(what, done):
    """Polls `done` until it holds; gives up after LIMIT seconds, naming what it waited for."""
    end = time.monotonic() + LIMIT
    while True:
        result = done()
        if result:
            return result
        if time.monotonic() >= end:
            raise SystemExit(f"window_player.py: waited {LIMIT} s for {what}")
        time.sleep(0.02)


def key(*names, delay_ms=60):
    subprocess.run(["xdotool", "key", "--delay", str(delay_ms), *names], check=True)


def look(directory):
    """Saves the screen through F12 and reads it back."""
    key("F12")

    def saved():
        shots = [name for name in os.listdir(directory) if name.startswith("froze-")] if os.path.isdir(directory) else []
        return shots and read_indexed_png(os.path.join(directory, shots[0])) and shots[0]

    shot = wait_for("the game's screenshot in " + directory, saved)
    image = read_indexed_png(os.path.join(directory, shot))
    os.remove(os.path.join(directory, shot))
    return image


def keys_taken(trace):
    with open(trace, encoding="ascii", errors="replace") as lines:
        return sum(" key " in line for line in lines)


def press(trace, name):
    """Types one key and waits until the game has taken it."""
    before = keys_taken(trace)
    key(name)
    wait_for(f"the game to take the key {name} (its trace's key lines)", lambda: keys_taken(trace) > before)


def first_cell(rows, top, bottom, attribute):
    """The text row and column (from 1) of the first pixel of `attribute` between two pixel rows."""
    for y in range(top, bottom):
        if attribute in rows[y]:
            return y // 16 + 1, rows[y].index(attribute) // 8 + 1
    return None


def play(directory, seconds=None):
    """Plays until the target is gone, or for `seconds`."""
    started = False
    flakes, last_row = 0, 0
    end = time.monotonic() + seconds if seconds else None
    while not end or time.monotonic() < end:
        width, _, rows, _ = look(directory)
        target = first_cell(rows, 26 * 16, 27 * 16, TARGET) if width == 640 else None
        if target is None and started:
            return
        flake = first_cell(rows, 6 * 16, 25 * 16, FLAKE) if width == 640 else None
        if flake is None or target is None:
            time.sleep(0.2)
            continue
        started = True
        if flake[0] < last_row:
            flakes += 1
        last_row = flake[0]
        if flakes % 6 == 5:
            time.sleep(0.4)
            continue
        steps = flake[1] // 5 - target[1] // 5
        if steps:
            key(*(["Right"] * steps if steps > 0 else ["Left"] * -steps), delay_ms=90)
        time.sleep(0.4)


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in ("level", "practice"):
        raise SystemExit("usage: window_player.py SHOT_DIRECTORY TRACE level|practice")
    directory, trace, mode = sys.argv[1:]
    wait_for("the game's trace " + trace, lambda: os.path.exists(trace))
    press(trace, "1")           # the computer speed question
    press(trace, "space")       # past the splash
    if mode == "level":
        press(trace, "Return")  # Begin Game
        press(trace, "Return")  # Beginner
        press(trace, "Return")  # past the briefing
        play(directory)
        time.sleep(1.5)         # the next level's briefing shows a moment
    else:
        press(trace, "Down")    # Practice Game
        press(trace, "Return")
        press(trace, "Return")  # past "Prepare Your Self!"
        play(directory, 20)
        key("Up")
        play(directory, 10)
        time.sleep(0.3)
    key("alt+F4")


if __name__ == "__main__":
    main()
