"""The stage editor in a real window: blocks painted with real mouse clicks,
saved with Ctrl+S, and the saved file then played by the game, which shows
the painted blocks where they were painted."""

import harness
from harness import check

# Blocks painted in row 4, clear of the heads-up text; the cells between
# them stay empty.
ROW = 4
PAINTED = (8, 10, 12)
BETWEEN = (9, 11)
PANEL = (40, 40, 52)


def screen_point(game, x, y):
    """The screen position of the picture's pixel (x, y)."""
    left, top, width, height = game.picture_area()
    return (left + int((x + 0.5) * width / harness.PICTURE[0]),
            top + int((y + 0.5) * height / harness.PICTURE[1]))


def click_cell(game, column, row):
    x, y = screen_point(game, column * harness.TILE + 16, row * harness.TILE + 16)
    game.x.run("xdotool", "mousemove", "--sync", str(x), str(y))
    game.x.run("xdotool", "click", "1")


def body(case, x, start):
    folder = case.play_folder()
    saved = folder / "made.txt"
    editor = start(folder, args=["--edit", "made.txt"])
    editor.wait_for_window()
    showing = harness.wait_until(
        lambda: (lambda p: p if p.getpixel((636, 476)) == PANEL else None)(editor.picture()))
    check(showing is not None, "the editor shows its panel")
    blocks = harness.block_colours()
    for column in PAINTED:
        click_cell(editor, column, ROW)
    # Off the stage, so that no pointer mark lies over the cells.
    x_away, y_away = screen_point(editor, 600, 470)
    editor.x.run("xdotool", "mousemove", "--sync", str(x_away), str(y_away))
    painted = harness.wait_until(lambda: (lambda p: p if all(
        harness.is_block(p, column, ROW, blocks) for column in PAINTED) else None)(
            editor.picture()))
    if painted is None:
        case.keep(editor.picture(), "not-painted")
    check(painted is not None, f"clicks painted blocks at columns {PAINTED} of row {ROW}")
    case.keep(painted, "painted")

    before = harness.still_picture(editor)
    check(before is not None, "the editor's picture settles")
    editor.x.run("xdotool", "key", "ctrl+s")
    # A first save offers a title and an author; Enter past both fields saves
    # without them (Escape would call the save off).
    check(harness.wait_until(lambda: editor.picture() != before) is not None,
          "Ctrl+S offers a title and an author")
    editor.key("Return")
    editor.key("Return")
    check(harness.wait_until(lambda: saved.exists() and saved.stat().st_size > 0) is not None,
          "Ctrl+S writes the file")
    rows = [line for line in saved.read_text().splitlines() if not line.startswith(";")]
    check(all(rows[ROW][column] == "#" for column in PAINTED), "the file holds the painted blocks")
    editor.key("Escape")
    try:
        status = editor.process.wait(timeout=harness.PATIENCE)
    except Exception:
        harness.fail("Escape does not close the saved editor")
    check(status == 0, "the editor closes with status 0")

    game = start(folder, args=["--stage-file", "1=made.txt"])
    picture = harness.start_stage(game, blocks)
    check(picture is not None, "Space starts the saved stage")
    case.keep(picture, "played")
    for column in PAINTED:
        check(harness.is_block(picture, column, ROW, blocks), f"the painted block at column {column}")
    for column in BETWEEN:
        check(harness.is_empty(picture, column, ROW), f"nothing at column {column}")
    check(game.quit() == 0, "Escape ends the game with status 0")


harness.run("editor", body)
