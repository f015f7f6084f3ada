"""Racing a ghost in the real window: a demo stands at the start of stage 1
while the ghost of another script walks right and stops, drawn half
transparent where pyoko-sim puts that script's chick; the session recorded
meanwhile holds the demo's keys only.
Usage: ghost.py"""

import os
import subprocess
from pathlib import Path

import harness
from harness import check, fail, wait_until

SIM = Path(os.environ.get("PYOKO_BUILD_DIR", "build")).resolve() / "pyoko-sim"
# Window tests share a heavily loaded machine: generous limits, never fixed sleeps.
TIMEOUT = harness.PATIENCE
# The alpha the ghost is drawn with, of 255.
GHOST_ALPHA = 128
TOLERANCE = 4


def script_passes(path):
    """The keys of every pass of a script, as its letters."""
    passes = []
    for line in path.read_text().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            count, keys = line.split()
            passes += [keys] * int(count)
    return passes


def last_trace_row(script, trace):
    result = subprocess.run([str(SIM), "--trace", str(trace), str(script)], capture_output=True,
                            text=True, timeout=300)
    if result.returncode != 0:
        fail(f"pyoko-sim refuses {script.name}: {result.stderr.strip()}")
    lines = trace.read_text().splitlines()
    return dict(zip(lines[0].split(","), lines[-1].split(",")))


# The chick's colours seen through, over the black of an empty cell.
GHOST_COLOURS = [tuple(channel * GHOST_ALPHA // 255 for channel in colour)
                 for colour in harness.PLAYER_YELLOW]


def is_ghost_colour(pixel):
    return any(all(abs(a - b) <= TOLERANCE for a, b in zip(pixel, colour))
               for colour in GHOST_COLOURS)


def count(picture, box, predicate):
    return sum(1 for pixel in picture.crop(box).getdata() if predicate(pixel))


def body(case, x, start):
    demo = case.folder / "demo.txt"
    demo.write_text("1 J\n")
    ghost = case.folder / "ghost.txt"
    ghost.write_text("1 J\n40 R\n")
    # The ghost's run ends with its script, and it stays where pyoko-sim leaves its chick;
    # the demo's chick never moves from the start, so the stage does not scroll.
    row = last_trace_row(ghost, case.folder / "ghost.csv")
    ghost_x, ghost_y = int(float(row["screenX"])), int(float(row["y"]))
    check(ghost_x >= 100 and row["state"] == "1", f"the ghost ends in stage 1 at x {ghost_x}")
    ghost_box = (ghost_x, ghost_y, ghost_x + 32, ghost_y + 32)

    recording = case.folder / "recorded.txt"
    game = start(case.play_folder(), args=["--demo", demo, "--ghost", ghost, "--record", recording])
    game.wait_for_window(timeout=TIMEOUT)

    def racing(picture):
        chick = harness.player_left_edge(picture)
        seen = count(picture, ghost_box, is_ghost_colour)
        solid = count(picture, ghost_box, lambda pixel: pixel in harness.PLAYER_YELLOW)
        return chick is not None and chick < 32 and seen > 100 and solid == 0

    picture = wait_until(lambda: (lambda p: p if racing(p) else None)(game.picture()), TIMEOUT,
                         interval=0.1)
    if picture is None:
        last = case.keep(game.picture(), "last")
        fail(f"no half-transparent chick at {ghost_box} beside the solid one within {TIMEOUT} s "
             f"({count(last, ghost_box, is_ghost_colour)} ghost pixels in the last picture); "
             f"stderr: {game.stderr()}")
    case.keep(picture, "1-racing")
    print(f"ghost: {count(picture, ghost_box, is_ghost_colour)} pixels of the chick seen through "
          f"at {ghost_box}")

    check(game.quit() == 0, "Escape ends the demo with status 0")
    played, recorded = script_passes(demo), script_passes(recording)
    check(recorded[:len(played)] == played, "the recording begins with the demo's passes")
    tail = recorded[len(played):]
    check(tail and set(tail[:-1]) <= {"-"} and tail[-1] == "E",
          f"then no keys until the Escape pass ({len(tail)} passes), none of the ghost's")


if __name__ == "__main__":
    harness.run("ghost", body)
