"""Missing and broken asset files, each against the real game: whatever is
unreadable is simply not drawn or not heard, and the game plays on and quits
cleanly. Usage: bad_files.py [CASE...] (all cases by default)."""

import io
import os
import shutil
import struct
import sys
import zlib
from pathlib import Path

from PIL import Image

import harness
from harness import check

IMAGES = ["block.bmp", "block3.png", "block4.png", "toge.png", "toge2.png", "bou.png",
          "maru.png", "hata.png", "bane.png", "player.png"]
SOUNDS = ["jump01.mp3", "respo.mp3", "block.mp3", "clear.mp3", "op.mp3"]
SPIKE = (15, 13)  # the first spike of stage 1, from toge.png
# The position readout, "x=COLUMN, y=ROW, t=SCREEN", drawn whether or not
# any image loads; a running chick changes column every few frames.
READOUT = (0, 32, 200, 48)
PLACES_PLAYED = 12


def huge_png(width=20000, height=20000):
    """A valid one-bit PNG of the given size; all zeros, so it compresses to almost nothing."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    row = b"\0" * (1 + (width + 7) // 8)
    packer = zlib.compressobj(9)
    body = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0))
            + chunk(b"IDAT", body) + chunk(b"IEND", b""))


def encoded(name, kind):
    """An asset re-encoded in another format, keeping its file name."""
    buffer = io.BytesIO()
    Image.open(harness.ASSETS / name).convert("RGB").save(buffer, kind)
    return buffer.getvalue()


def rewrite(folder, names, make):
    for name in names:
        (folder / name).write_bytes(make(name))


def truncate(folder, names):
    def first_half(name):
        data = (harness.ASSETS / name).read_bytes()
        return data[: len(data) // 2]
    rewrite(folder, names, first_half)


def stray_files(folder):
    """Zero-byte copies of two images in the working folder, good ones installed."""
    rewrite(folder, ["player.png", "block.bmp"], lambda n: b"")


# name: (prepare(folder), blocks drawn, spike drawn, chick drawn, silent). The
# game runs without any installed copy to fall back on, except in the
# stray-files case, where the build tree's assets stand in for the installed ones.
CASES = {
    "zero-bytes": (lambda f: rewrite(f, IMAGES + SOUNDS, lambda n: b""), False, False, False, True),
    "truncated": (lambda f: truncate(f, IMAGES + SOUNDS), False, False, False, None),
    "other-format": (lambda f: (rewrite(f, IMAGES[::2], lambda n: encoded(n, "JPEG")),
                                rewrite(f, IMAGES[1::2], lambda n: encoded(n, "GIF")),
                                rewrite(f, SOUNDS, lambda n: os.urandom(20000))),
                     False, False, False, True),
    "huge-image": (lambda f: rewrite(f, ["block.bmp", "player.png"], lambda n, png=huge_png(): png),
                   False, True, False, False),
    "no-assets": (None, False, False, False, True),
    "stray-files": (stray_files, True, True, True, False),
}
# The files each case's stderr must name, each on one line of its own.
REPORTED = {
    "zero-bytes": IMAGES + ["jump01.mp3", "op.mp3"],
    "truncated": [],  # what a decoder makes of half a file varies; checked only for repeats
    "other-format": IMAGES + ["jump01.mp3", "op.mp3"],
    "huge-image": ["block.bmp", "player.png"],
    "no-assets": IMAGES + ["jump01.mp3", "op.mp3"],
    "stray-files": ["player.png", "block.bmp"],
}


def places_played(game):
    """How many different position readouts were seen before there were
    PLACES_PLAYED of them, or the wait ran out: seconds of play."""
    seen = set()

    def enough():
        seen.add(game.picture().crop(READOUT).tobytes())
        return len(seen) >= PLACES_PLAYED

    harness.wait_until(enough)
    return len(seen)


def prepare(case, setup):
    """The folder to start from and the executable to start."""
    if setup is stray_files:
        folder = case.play_folder()
        setup(folder)
        return folder, harness.EXE
    # The game alone: no assets beside it and none installed.
    lone = case.folder / "lone" / "bin"
    lone.mkdir(parents=True)
    shutil.copy(harness.EXE, lone / "pyoko")
    if setup is None:
        folder = case.folder / "empty"
        folder.mkdir()
    else:
        folder = case.play_folder()
        setup(folder)
    return folder, lone / "pyoko"


def check_reports(name, stderr):
    """One line per unusable file, naming it; never the same file twice."""
    lines = [line for line in stderr.splitlines() if line.startswith("pyoko: ")]
    print("stderr:", lines)
    named = [line.split(": ")[1] for line in lines]
    check(len(named) == len(set(named)), "no file is reported twice")
    for file in REPORTED[name]:
        check(any(Path(path).name == file for path in named), f"{file} is reported on stderr")
    if name == "stray-files":
        check(all(Path(path).parent == Path(".") for path in named),
              "only the working folder's broken copies are reported")


def run_case(name):
    setup, blocks_drawn, spike_drawn, chick_drawn, silent = CASES[name]

    def body(case, x, start):
        folder, exe = prepare(case, setup)
        out = case.folder / "out.raw"
        game = start(folder, exe=exe, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=str(out))
        title = case.keep(game.wait_for_title(), "title")
        check((255, 255, 255) in set(title.getdata()), "the title page shows its text")
        game.key("space")
        blocks = harness.block_colours()
        # The stage clock's text appears once the stage runs; whatever the
        # stage draws is in that same picture.
        clock = (150, 50, 300, 72)
        stage = harness.wait_until(
            lambda: (lambda p: p if p.crop(clock) != title.crop(clock) else None)(game.picture()))
        check(stage is not None, "Space starts the stage")
        case.keep(stage, "stage")
        block_share = harness.share(list(stage.getdata()), blocks)
        check((block_share > 0.05) == blocks_drawn,
              f"block tiles {'drawn' if blocks_drawn else 'not drawn'} ({block_share:.3f} of the picture)")
        spike = harness.share(harness.cell(stage, *SPIKE), {(0, 0, 0)}) < 0.9
        check(spike == spike_drawn, f"spike {'drawn' if spike_drawn else 'not drawn'}")
        chick = harness.player_left_edge(stage) is not None
        check(chick == chick_drawn, f"chick {'drawn' if chick_drawn else 'not drawn'}")
        game.press("Right", "space")
        places = places_played(game)
        game.release("Right", "space")
        case.keep(game.picture(), "played")
        check(places >= PLACES_PLAYED, f"running and jumping, the chick is seen in {places} places")
        check(game.alive(), "still running after seconds of play")
        check(game.quit() == 0, "Escape ends it with status 0")
        if silent is not None:
            heard = any(out.read_bytes())
            check(heard != silent, "nothing is heard" if silent else "sound is heard")
        check_reports(name, game.stderr())

    harness.run(f"bad-files-{name}", body)


for name in sys.argv[1:] or CASES:
    run_case(name)
