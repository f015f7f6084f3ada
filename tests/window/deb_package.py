"""The Debian package as a player gets it: the tree build_deb.sh unpacked with
dpkg -x, its game started from an unrelated, empty folder. With no copy of
the data anywhere else it can reach, the game must find its own under the
unpacked usr/share/pyoko, start stage 1 on Space with its floor drawn, and
end with status 0 on Escape. Usage: deb_package.py UNPACKED_ROOT"""

import os
import sys
from pathlib import Path

import harness
from harness import check

ROOT = Path(sys.argv[1]).resolve()


def body(case, x, start):
    binary = ROOT / "usr" / "games" / "pyoko"
    check(os.access(binary, os.X_OK), "usr/games/pyoko is unpacked and executable")
    elsewhere = case.folder / "elsewhere"
    elsewhere.mkdir()
    game = start(elsewhere, exe=binary)
    case.keep(game.wait_for_title(), "1-title")
    blocks = harness.block_colours()
    picture = harness.start_stage(game, blocks)
    check(picture is not None, "Space starts stage 1")
    case.keep(picture, "2-stage1")
    for column in range(20):
        check(harness.is_block(picture, column, 14, blocks), f"floor tile at column {column}")
    check(harness.player_left_edge(picture) is not None, "the chick is drawn")
    check("pyoko:" not in game.stderr(), f"no complaint on stderr: {game.stderr()!r}")
    check(game.quit() == 0, "Escape ends it with status 0")


harness.run("deb_package", body)
