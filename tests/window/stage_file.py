"""The game started with --stage-file 1=FILE plays that file's stage: the
first screen shows the file's tiles where the built-in stage 1 has none,
and none where it has its ceiling."""

import os
import re
from pathlib import Path

import harness
from harness import check

SOURCE = Path(__file__).resolve().parents[2]


def builtin_stage1():
    """Stage 1's rows as written in the game's own source."""
    grids = (SOURCE / "src" / "stage" / "layout_grids.h").read_text()
    rows = re.findall(r'/\* \d\d \*/ "([^"]+)"', grids)
    return [list(row) for row in rows[:15]]


# Blocks in row 2 at every even column from 2 to 18, where stage 1 has
# nothing; the ceiling taken away.
MARKED = range(2, 19, 2)
# The death count and the stage clock (y 50 to 66) reach 2 pixels into row 2
# over these columns.
HEADS_UP_COLUMNS = range(0, 7)


def stage_text():
    rows = builtin_stage1()
    rows[0] = ["."] * 140
    for column in MARKED:
        rows[2][column] = "#"
    return "; marked stage 1\r\n" + "\r\n".join("".join(row) for row in rows) + "\r\n"


def body(case, x, start):
    folder = case.play_folder()
    (folder / "marked.txt").write_text(stage_text(), newline="")
    # The harness starts a bare program, so a wrapper supplies the option.
    wrapper = case.folder / "pyoko-with-stage"
    wrapper.write_text(f'#!/bin/sh\nexec "{harness.EXE}" --stage-file 1=marked.txt\n')
    wrapper.chmod(0o755)
    game = start(folder, exe=wrapper)
    blocks = harness.block_colours()
    picture = harness.start_stage(game, blocks)
    check(picture is not None, "Space starts stage 1")
    case.keep(picture, "stage-file")
    for column in range(20):
        check(harness.is_empty(picture, column, 0), f"no ceiling at column {column}")
        if column in MARKED:
            check(harness.is_block(picture, column, 2, blocks), f"the file's block at column {column}")
        elif column not in HEADS_UP_COLUMNS:
            check(harness.is_empty(picture, column, 2), f"nothing at ({column}, 2)")
        check(harness.is_block(picture, column, 14, blocks), f"floor tile at column {column}")
    check(game.quit() == 0, "Escape ends the game with status 0")


harness.run("stage_file", body)
