"""The screen changes size while the game runs, as when a laptop is docked or
its resolution changed: a real Xorg server on the dummy driver, resized with
xrandr from 1024x768 to 1920x1080 and then to 1366x768. The full-screen picture
must follow each change and end up whole, placed as the placement tests
require; F11 twice afterwards must change nothing of that.
Usage: screen_change.py bare|openbox|icewm [ROUNDS]
ROUNDS (default 1) repeats the whole sequence in one game, to chase faults
that show only now and then."""

import sys

import desktops
import harness
from harness import check
from placement import check_placed, start_stage, window_settles

START = (1024, 768)
CHANGES = ((1920, 1080), (1366, 768))


def sequence(case, x, game, blocks, label):
    for size in CHANGES:
        x.resize_screen(size)
        whole = (0, 0) + size
        followed = window_settles(game, lambda now, whole=whole: now == whole)
        check(followed is not None,
              f"{label}: the window covers the screen once it is {size[0]}x{size[1]} "
              f"(window {game.geometry()})")
        check_placed(case, game, whole, blocks, f"{label}-{size[0]}x{size[1]}")
    whole = (0, 0) + x.screen
    game.key("F11")
    windowed = window_settles(game, lambda now: now != whole)
    check(windowed is not None, f"{label}: F11 leaves full screen (window {windowed})")
    check_placed(case, game, windowed, blocks, f"{label}-windowed")
    game.key("F11")
    check(window_settles(game, lambda now: now == whole) is not None,
          f"{label}: F11 again covers the screen again")
    check_placed(case, game, whole, blocks, f"{label}-full-screen-again")
    check(game.alive(), f"{label}: the game still runs; stderr: {game.stderr()!r}")


def screen_change(rounds):
    def body(case, x, start):
        blocks = harness.block_colours()
        game = start(case.play_folder())
        start_stage(game, blocks)
        whole = (0, 0) + START
        check(window_settles(game, lambda now: now == whole) is not None,
              f"the window covers the {START[0]}x{START[1]} screen")
        check_placed(case, game, whole, blocks, "start")
        for round_number in range(1, rounds + 1):
            if x.screen != START:
                x.resize_screen(START)
                check(window_settles(game, lambda now: now == whole) is not None,
                      f"round {round_number}: back to {START[0]}x{START[1]}")
            sequence(case, x, game, blocks, f"round{round_number}")
    return body


def main(arguments):
    window_manager = None if arguments[0] == "bare" else arguments[0]
    rounds = int(arguments[1]) if len(arguments) > 1 else 1
    harness.run(f"screen-change-{arguments[0]}", screen_change(rounds),
                server=lambda: desktops.XorgServer(START, window_manager))


main(sys.argv[1:])
