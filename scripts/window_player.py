#!/usr/bin/env python3
"""Plays froze in a window, as a player at the keyboard would.

It types with xdotool into the focused window and looks at the screen through the game's own
PrintScreen key, which saves a PNG into SHOT_DIRECTORY (the froze folder of the pictures folder of
the game's HOME): each look finds the falling flake and the target, and moves the target under the flake, except for every sixth flake,
which it lets fall where it will.

  level:    the first Beginner level; once it is over (the target is gone from the screen), the
            player closes the window at the next level's briefing.
  practice: the practice game for a while, a step faster for a while, then the player closes the
            window in the middle of a flake's fall.

usage: window_player.py SHOT_DIRECTORY level|practice
"""
import os
import subprocess
import sys
import time

from indexed_png import read_indexed_png

FLAKE, TARGET = 15, 2  # attributes of the flake and the target


def key(*names, delay_ms=60):
    subprocess.run(["xdotool", "key", "--delay", str(delay_ms), *names], check=True)


def look(directory):
    """Saves the screen through PrintScreen and reads it back."""
    key("Print")
    for _ in range(100):
        time.sleep(0.02)
        shots = [name for name in os.listdir(directory) if name.startswith("froze-")] if os.path.isdir(directory) else []
        if shots:
            path = os.path.join(directory, shots[0])
            image = read_indexed_png(path)
            if image:
                os.remove(path)
                return image
    raise SystemExit("the game saved no screenshot")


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
    if len(sys.argv) != 3 or sys.argv[2] not in ("level", "practice"):
        raise SystemExit("usage: window_player.py SHOT_DIRECTORY level|practice")
    directory, mode = sys.argv[1], sys.argv[2]
    time.sleep(1.0)
    key("1")            # the computer speed question
    time.sleep(1.5)
    key("space")        # past the splash
    time.sleep(1.5)
    if mode == "level":
        key("Return")   # Begin Game
        time.sleep(1.0)
        key("Return")   # Beginner
        time.sleep(1.5)
        key("Return")   # past the briefing
        play(directory)
        time.sleep(1.5)
    else:
        key("Down")     # Practice Game
        time.sleep(0.5)
        key("Return")
        time.sleep(1.0)
        key("Return")   # past "Prepare Your Self!"
        play(directory, 20)
        key("Up")
        play(directory, 10)
        time.sleep(0.3)
    key("alt+F4")


if __name__ == "__main__":
    main()
