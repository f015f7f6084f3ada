"""Where the picture lands: whole, as tall or as wide as the screen or window
allows, its shape kept, centred between black bars, whatever size the screen
is and whether or not a window manager runs. Read in screen pixels, stage 1's
ceiling and floor tiles must sit exactly where the scale puts them.
Usage: placement.py WIDTHxHEIGHT [openbox|twm]  full screen, F11 twice
       placement.py resize                       a window resized by hand, then Alt+Enter
                                                 twice, with and without openbox
       placement.py second-screen                the same as the first on screen 1 of two
"""

import sys
import time

import desktops
import harness
from harness import check

BLACK = (0, 0, 0)
COLUMNS = range(20)
CEILING, FLOOR = 0, 14
# What lies beyond the rows' inner edges in stage 1: row 1 is empty; row 13
# holds the staircase at columns 10-14 and spikes, no blocks, at 15-19.
OPEN_BELOW_CEILING = list(COLUMNS)
OPEN_ABOVE_FLOOR = [column for column in COLUMNS if not 10 <= column <= 14]


def tile_box(area, column, row):
    """Screen pixels of a tile, as PIL's (left, top, right, bottom)."""
    x, y, width, height = area
    left = x + round(column * harness.TILE * width / harness.PICTURE[0])
    right = x + round((column + 1) * harness.TILE * width / harness.PICTURE[0])
    top = y + round(row * harness.TILE * height / harness.PICTURE[1])
    bottom = y + round((row + 1) * harness.TILE * height / harness.PICTURE[1])
    return left, top, right, bottom


def pixels(shot, box, drawable):
    """The pixels of box that lie inside the drawable (x, y, width, height)."""
    x, y, width, height = drawable
    left, top = max(box[0], x), max(box[1], y)
    right, bottom = min(box[2], x + width), min(box[3], y + height)
    if left >= right or top >= bottom:
        return []
    return list(shot.crop((left, top, right, bottom)).getdata())


def misplaced(shot, area, drawable, blocks):
    """What is wrong with the ceiling and floor rows, the picture's edges and the
    bars, given that the picture belongs at `area` inside `drawable`. Edges may be
    off by one pixel either way: insides are read one pixel in, and the outside
    one pixel beyond."""
    faults = []

    def expect(box, colours, what, none=False):
        """All of the box in those colours, or with none=True none of it."""
        found = pixels(shot, box, drawable)
        share = harness.share(found, colours)
        if found and (share > 0 if none else share < 1):
            kind = "block colours" if colours is blocks else "black"
            faults.append(f"{what} {box}: {share:.2f} of it {kind}")

    for row in (CEILING, FLOOR):
        for column in COLUMNS:
            left, top, right, bottom = tile_box(area, column, row)
            expect((left + 1, top + 1, right - 1, bottom - 1), blocks, f"inside of tile ({column}, {row})")
        first, last = tile_box(area, 0, row), tile_box(area, 19, row)
        expect((first[0] - 2, first[1] + 1, first[0] - 1, first[3] - 1), blocks,
               f"left of row {row}", none=True)
        expect((last[2] + 1, last[1] + 1, last[2] + 2, last[3] - 1), blocks,
               f"right of row {row}", none=True)
    for column in COLUMNS:
        left, top, right, bottom = tile_box(area, column, CEILING)
        expect((left + 1, top - 2, right - 1, top - 1), blocks, f"above ceiling tile {column}", none=True)
        if column in OPEN_BELOW_CEILING:
            expect((left + 1, bottom + 1, right - 1, bottom + 2), blocks,
                   f"below ceiling tile {column}", none=True)
        left, top, right, bottom = tile_box(area, column, FLOOR)
        expect((left + 1, bottom + 1, right - 1, bottom + 2), blocks, f"below floor tile {column}", none=True)
        if column in OPEN_ABOVE_FLOOR:
            expect((left + 1, top - 2, right - 1, top - 1), blocks, f"above floor tile {column}", none=True)

    x, y, width, height = area
    dx, dy, dwidth, dheight = drawable
    for name, bar in (("left bar", (dx, dy, x - 1, dy + dheight)),
                      ("right bar", (x + width + 1, dy, dx + dwidth, dy + dheight)),
                      ("top bar", (dx, dy, dx + dwidth, y - 1)),
                      ("bottom bar", (dx, y + height + 1, dx + dwidth, dy + dheight))):
        expect(bar, {BLACK}, name)
    return faults


def check_placed(case, game, drawable, blocks, label):
    """The picture at its place in `drawable` (x, y, width, height) on screen.
    After a change of size the next frames may still be on their way, so the
    screen is read until it is right or the harness's patience runs out; the
    last reading is what counts."""
    dx, dy, dwidth, dheight = drawable
    ax, ay, awidth, aheight = harness.picture_area(dwidth, dheight)
    area = (dx + ax, dy + ay, awidth, aheight)
    print(f"{label}: drawable {drawable}, picture expected at {area}")
    readings = []

    def placed():
        readings.append(game.x.screenshot())
        return not misplaced(readings[-1], area, drawable, blocks)

    harness.wait_until(placed)
    case.keep(readings[-1], label)
    faults = misplaced(readings[-1], area, drawable, blocks)
    for fault in faults[:12]:
        print("  " + fault)
    check(not faults, f"{label}: ceiling and floor tiles exactly where the scale puts them, "
                      f"black bars ({len(faults)} faults)")


def window_settles(game, accept, timeout=harness.PATIENCE):
    """The window's geometry once accept() takes it and it holds still for a
    moment (a window manager may move and resize in separate steps); None
    when that does not happen in time."""
    readings = [None]

    def settled():
        time.sleep(0.2)
        readings.append(game.geometry())
        return readings[-1] if readings[-1] == readings[-2] and accept(readings[-1]) else None

    return harness.wait_until(settled, timeout)


def start_stage(game, blocks):
    """Space into stage 1 once the title page is up, seen as block colours
    anywhere on the screen: where they are is for the checks that follow."""
    game.wait_for_title()
    game.key("space")
    check(harness.wait_until(
        lambda: harness.share(list(game.x.screenshot().getdata()), blocks) > 0.02),
        "Space starts stage 1")


def full_screen(screen):
    def body(case, x, start):
        blocks = harness.block_colours()
        game = start(case.play_folder())
        start_stage(game, blocks)
        whole = (0, 0) + screen
        check(window_settles(game, lambda now: now == whole) is not None,
              f"the window covers the {screen[0]}x{screen[1]} screen")
        check_placed(case, game, whole, blocks, "1-full-screen")
        game.key("F11")
        windowed = window_settles(game, lambda now: now != whole)
        check(windowed is not None, f"F11 leaves full screen (window {windowed})")
        check_placed(case, game, windowed, blocks, "2-windowed")
        # twm gives the keyboard to the window under the pointer, and the
        # window shrank away from it; a player would point at it again.
        game.focus()
        game.key("F11")
        check(window_settles(game, lambda now: now == whole) is not None,
              f"F11 again covers the screen again (window {game.geometry()})")
        check_placed(case, game, whole, blocks, "3-full-screen-again")
    return body


# Wider and taller than the picture's shape, odd sizes both.
RESIZED = ((1001, 603), (537, 745))


def resize(case, x, start):
    blocks = harness.block_colours()
    game = start(case.play_folder())
    start_stage(game, blocks)
    game.key("F11")
    check(window_settles(game, lambda now: now != (0, 0) + x.screen) is not None,
          "F11 leaves full screen")
    for width, height in RESIZED:
        x.run("xdotool", "windowsize", game.window, str(width), str(height))
        geometry = window_settles(game, lambda now: now[2:] == (width, height))
        check(geometry is not None, f"the window is resized to {width}x{height}")
        check_placed(case, game, geometry, blocks, f"resized-{width}x{height}")
    whole = (0, 0) + x.screen
    game.key("alt+Return")
    check(window_settles(game, lambda now: now == whole) is not None, "Alt+Enter covers the screen")
    check_placed(case, game, whole, blocks, "full-screen")
    game.key("alt+Return")
    check(window_settles(game, lambda now: now[2:] == geometry[2:]) is not None,
          "Alt+Enter again gives back the resized window")
    check_placed(case, game, game.geometry(), blocks, "resized-again")


def server(screen, window_manager):
    """An Xvfb of this size, bare or with the named window manager."""
    def make():
        x = harness.XServer(screen)
        if window_manager:
            desktops.start_window_manager(x, window_manager)
        return x
    return make


def main(arguments):
    if arguments[0] == "second-screen":
        screens = ((1280, 1024), (1366, 768))
        harness.run("placement-second-screen", full_screen(screens[1]),
                    server=lambda: desktops.TwoScreens(*screens))
        return
    if arguments[0] == "resize":
        for window_manager in (None, "openbox"):
            harness.run(f"placement-resize-{window_manager or 'bare'}", resize,
                        server=server(harness.SCREEN, window_manager))
        return
    window_manager = arguments[1] if len(arguments) > 1 else None
    screen = tuple(int(side) for side in arguments[0].split("x"))
    harness.run(f"placement-{arguments[0]}-{window_manager or 'bare'}", full_screen(screen),
                server=server(screen, window_manager))


if __name__ == "__main__":
    main(sys.argv[1:])
