"""A player's first minute: the title page, Space into stage 1, running right
until the stage scrolls, Escape out."""

import harness
from harness import check

WHITE, BLACK = (255, 255, 255), (0, 0, 0)


def white_share(picture, box):
    return harness.share(list(picture.crop(box).getdata()), {WHITE})


def title_page(case, picture):
    case.keep(picture, "1-title")
    colours = set(picture.getdata())
    check(colours <= {WHITE, BLACK}, f"title page is white text on black (saw {len(colours)} colours)")
    check(white_share(picture, (30, 50, 530, 100)) > 0.10, "the title is drawn at the top")
    for x in (50, 200, 250, 400, 450, 600):
        check(white_share(picture, (x, 120, x + 40, 198)) > 0.05, f"best-times column at x={x}")
    check(white_share(picture, (200, 220, 400, 336)) > 0.03, "the help text is drawn")
    for box in ((0, 0, 640, 50), (0, 200, 195, 398), (450, 200, 640, 398)):
        check(white_share(picture, box) == 0, f"nothing drawn in {box}")


def stage_start(case, game, blocks):
    picture = harness.start_stage(game, blocks)
    check(picture is not None, "Space starts stage 1")
    case.keep(picture, "2-stage1")
    for column in range(20):
        check(harness.is_block(picture, column, 0, blocks), f"ceiling tile at column {column}")
        check(harness.is_block(picture, column, 14, blocks), f"floor tile at column {column}")
    # Row 13: the staircase begins at column 10; row 10: the ledge at columns 3-5.
    for column, row in ((10, 13), (14, 9), (3, 10), (5, 10), (6, 6)):
        check(harness.is_block(picture, column, row, blocks), f"block at ({column}, {row})")
    for column, row in ((1, 5), (9, 13), (2, 10), (9, 6), (19, 3)):
        check(harness.is_empty(picture, column, row), f"nothing at ({column}, {row})")
    start_x = harness.player_left_edge(picture)
    check(start_x is not None and start_x < 32, f"the chick starts at the left (x={start_x})")
    return start_x


def run_right(case, game, start_x):
    game.press("Right")
    moved = harness.wait_until(
        lambda: (harness.player_left_edge(game.picture()) or 0) > start_x + 100)
    game.release("Right")
    check(moved, "holding Right moves the chick right")
    case.keep(game.picture(), "3-ran-right")


def scroll(case, game, blocks):
    # Running and jumping clears the staircase; past x=288 the stage scrolls,
    # taking the ledge at row 6 (columns 6-8, x=192) to the left and soon off
    # the screen, so a picture with the ledge well left of its place or gone
    # shows the stage scrolled, however late the screenshot comes.
    def ledge_left_edge():
        picture = game.picture()
        band = picture.crop((0, 6 * 32, 640, 7 * 32))
        xs = [i % band.width for i, p in enumerate(band.getdata()) if p in blocks]
        return (picture, min(xs, default=None)) if not xs or min(xs) <= 150 else None

    game.press("Right", "space")
    found = harness.wait_until(ledge_left_edge)
    game.release("Right", "space")
    check(found is not None, "running and jumping right scrolls the stage")
    case.keep(found[0], "4-scrolled")
    check(harness.is_block(found[0], 5, 0, blocks), "the ceiling is still drawn while scrolled")


def body(case, x, start):
    game = start(case.play_folder())
    title = game.wait_for_title()
    left, top, width, height = game.geometry()
    print(f"window at ({left}, {top}), {width}x{height}")
    check((left, top, width, height) == (0, 0) + x.screen, "the game starts full screen")
    title_page(case, title)
    blocks = harness.block_colours()
    start_x = stage_start(case, game, blocks)
    run_right(case, game, start_x)
    scroll(case, game, blocks)
    check(game.quit() == 0, "Escape ends the game with status 0")


harness.run("title_and_play", body)
