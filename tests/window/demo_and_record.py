"""Watching and recording runs in the real window, checked against pyoko-sim:
a solver's clear played with --demo (and re-recorded), a live session recorded
from xdotool keys that clears a stage, and recordings cut short by SIGTERM and
SIGKILL.
Usage: demo_and_record.py CASE (demo, record-live or record-interrupted)."""

import os
import re
import signal
import subprocess
import sys
from pathlib import Path

from PIL import Image

import harness
from harness import check, fail, wait_until

WHITE, BLACK = (255, 255, 255), (0, 0, 0)
SIM = Path(os.environ.get("PYOKO_BUILD_DIR", "build")).resolve() / "pyoko-sim"
DATA = Path(__file__).resolve().parent.parent / "data"
HEADER = re.compile(r"# pyoko \d+\.\d+\.\d+, clock start 10000000; ")
# Window tests share a heavily loaded machine: generous limits, never fixed sleeps.
PLAY_TIMEOUT = harness.PATIENCE
# A stage cleared with no key held: the chick drops onto a warp block, lands
# near the goal on a conveyor running right, and rides it over the goal line.
RIDE_STAGE = "\n".join(["; ride to the goal"] + ["#" * 140] + ["." * 140] * 13 + ["WW" + "R" * 138]) + "\n"
PLACEHOLDER = "999.999,99"


def simulate(script, trace=None, options=()):
    """pyoko-sim's best-times table for `script`, failing the test when it refuses it."""
    command = ([str(SIM)] + (["--trace", str(trace)] if trace else []) + list(options)
               + [str(script)])
    result = subprocess.run(command, capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        fail(f"pyoko-sim refuses {script.name}: {result.stderr.strip()}")
    return result.stdout


def script_passes(path):
    """The keys of every pass of a script, as its letters."""
    passes = []
    for line in path.read_text().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            count, keys = line.split()
            passes += [keys] * int(count)
    return passes


def trace_rows(path):
    lines = path.read_text().splitlines()
    names = lines[0].split(",")
    return [dict(zip(names, line.split(","))) for line in lines[1:]]


def white_share(picture, box):
    return harness.share(list(picture.crop(box).getdata()), {WHITE})


def player_top(picture):
    """The top row of the chick's yellow, or None when it is not on screen."""
    ys = [index // picture.width for index, pixel in enumerate(picture.getdata())
          if pixel in harness.PLAYER_YELLOW]
    return min(ys) if ys else None


def showing_stage(picture, blocks):
    # The ceiling: every stage has blocks at the top left, the title page never does.
    return all(harness.is_block(picture, column, 0, blocks) for column in range(4))


def showing_title(picture, blocks):
    return not showing_stage(picture, blocks) and white_share(picture, (30, 34, 530, 100)) > 0.1


def clear_message_share(picture):
    # "ＣＬＥＡＲ!おめでとう！" at size 50 from (50, 150), the picture up to 16 pixels high.
    return white_share(picture, (50, 134, 600, 200))


def title_cursor(picture):
    """The stage (0-2) the title page's cursor points at. The three boxes hold the same
    table text except for the cursor, so the one with it has the most white."""
    shares = [white_share(picture, (130 + 200 * stage, 100, 166 + 200 * stage, 138))
              for stage in range(3)]
    best = max(range(3), key=lambda stage: shares[stage])
    if sorted(shares)[1] + 0.05 > shares[best]:
        return None
    return best


def picture_when(game, predicate, timeout, label):
    found = wait_until(lambda: (lambda p: p if predicate(p) else None)(game.picture()), timeout,
                       interval=0.1)
    if found is None:
        fail(f"{label}: not seen within {timeout} s; stderr: {game.stderr()}")
    return found


def in_background(case, x, game, playing):
    """Another window takes the keyboard for a while in the middle of the run: the demo
    stands still, and so does its clock, so the clear's time comes out as pyoko-sim's."""
    other = subprocess.Popen(["xmessage", "-geometry", "+0+0", "elsewhere"], env=x.env(),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        other_window = wait_until(lambda: x.find_window("xmessage"))
        check(other_window is not None, "a second X client is up")
        check(wait_until(lambda: game.picture() != playing), "the demo plays while focused")
        x.run("xdotool", "windowfocus", "--sync", other_window)
        paused = harness.still_picture(game)
        check(paused is not None, "the demo stands still while another window has the keyboard")
        case.keep(paused, "0-in-background")
        game.focus()
    finally:
        other.kill()
        other.wait()


def demo(case, x, start):
    script = DATA / "clear-stage1.txt"
    expected = simulate(script)
    check("1,1,14.383,0" in expected.splitlines(), "pyoko-sim clears stage 1 in 14.383 s")
    recording = case.folder / "rerecorded.txt"
    game = start(case.play_folder(), args=["--demo", script, "--record", recording])
    game.wait_for_window()
    blocks = harness.block_colours()
    in_background(case, x, game, picture_when(game, lambda p: showing_stage(p, blocks), PLAY_TIMEOUT, "stage 1"))

    message = picture_when(
        game, lambda p: showing_stage(p, blocks) and clear_message_share(p) > 0.08,
        PLAY_TIMEOUT, "the clear message")
    case.keep(message, "1-clear-message")
    print(f"clear message: {clear_message_share(message):.2f} of its box is white")
    case.keep(picture_when(game, lambda p: showing_title(p, blocks), PLAY_TIMEOUT,
                           "the title page after the clear"),
              "2-title")
    # The script has ended: the window waits, no keys held, until Escape.
    check(game.alive(), "the window stays after the script has ended")
    check(game.quit() == 0, "Escape from the keyboard ends the demo with status 0")
    check(game.stdout() == expected, "the table printed at exit is pyoko-sim's for the script")

    text = recording.read_text()
    check(HEADER.match(text.splitlines()[0]) is not None, f"the recording's first line: {text.splitlines()[0]}")
    check(simulate(recording) == expected, "pyoko-sim prints the same table for the re-recording")
    played, recorded = script_passes(script), script_passes(recording)
    check(recorded[:len(played)] == played, "the re-recording begins with the script's passes")
    tail = recorded[len(played):]
    check(tail and set(tail[:-1]) <= {"-"} and tail[-1] == "E",
          f"then keys held by no one until the Escape pass ({len(tail)} passes)")


def standing_top():
    """Where the chick's yellow begins while it stands on the floor (row 14)."""
    sprite = Image.open(harness.ASSETS / "player.png").convert("RGB")
    return 13 * harness.TILE + player_top(sprite)


def record_live(case, x, start):
    recording = case.folder / "session.txt"
    ride = case.folder / "ride.txt"
    ride.write_text(RIDE_STAGE)
    stage_files = ["--stage-file", f"3={ride}"]
    game = start(case.play_folder(), args=["--record", recording] + stage_files)
    game.wait_for_title()
    blocks = harness.block_colours()

    game.key("space")
    picture_when(game, lambda p: showing_stage(p, blocks), PLAY_TIMEOUT, "stage 1")
    # It drops from the start onto the floor, where it can jump again: only
    # a picture of it standing there tells that it has landed.
    floor_top = standing_top()
    landed = picture_when(game, lambda p: player_top(p) == floor_top, PLAY_TIMEOUT,
                          "the chick landing")
    start_x = harness.player_left_edge(landed)
    # Held, Space jumps again at every landing: the chick is in the air most
    # of the time, so however slowly screenshots come, one catches it there.
    game.press("space")
    case.keep(picture_when(game, lambda p: (player_top(p) or 480) < floor_top - 32, PLAY_TIMEOUT,
                           "the chick jumping"), "1-stage1-jump")
    game.release("space")
    game.press("Right")
    picture_when(game, lambda p: (harness.player_left_edge(p) or 0) > start_x + 100, PLAY_TIMEOUT,
                 "the chick running right")
    game.release("Right")

    game.key("BackSpace")
    picture_when(game, lambda p: showing_title(p, blocks), PLAY_TIMEOUT, "the title page after Backspace")
    game.key("Right")
    picture_when(game, lambda p: showing_title(p, blocks) and title_cursor(p) == 1, PLAY_TIMEOUT,
                 "stage 2 chosen")
    game.key("space")
    # Stage 2 opens over spikes: the chick dies until it runs, which it does not.
    stage2 = picture_when(game, lambda p: showing_stage(p, blocks) and harness.is_empty(p, 10, 14)
                          and harness.is_block(p, 12, 14, blocks), PLAY_TIMEOUT, "stage 2")
    # The death count alone: the position readout above it (y 32 to 48)
    # changes as the chick falls.
    deaths_box = (5, 49, 140, 66)
    first_count = list(stage2.crop(deaths_box).getdata())
    case.keep(picture_when(game, lambda p: list(p.crop(deaths_box).getdata()) != first_count,
                           PLAY_TIMEOUT, "the death count changing"), "2-stage2-death")

    # Stage 3 is the ride: cleared with no key held, so the table gets a time.
    game.key("BackSpace")
    picture_when(game, lambda p: showing_title(p, blocks) and title_cursor(p) == 1, PLAY_TIMEOUT,
                 "the title page again")
    # Keypad 4 runs but leaves the title page's cursor where it is, so the
    # recording holds it as running alone: replayed as Left, it would move.
    game.press("KP_Left")
    check(wait_until(lambda: "<" in recording.read_text()), "keypad 4 held is recorded as <")
    game.release("KP_Left")
    picture_when(game, lambda p: showing_title(p, blocks) and title_cursor(p) == 1, PLAY_TIMEOUT,
                 "the cursor still on stage 2 after keypad 4")
    game.key("Right")
    chosen = picture_when(game, lambda p: showing_title(p, blocks) and title_cursor(p) == 2,
                          PLAY_TIMEOUT, "stage 3 chosen")
    game.key("space")
    # Its best time, which stays on the title page: the clear message is up
    # for only five seconds, which screenshots on a busy machine may miss.
    best_time = (450, 140, 640, 160)
    last = picture_when(game, lambda p: showing_title(p, blocks)
                        and p.crop(best_time) != chosen.crop(best_time),
                        PLAY_TIMEOUT, "the title page after the clear, with a time for stage 3")
    case.keep(last, "3-last")
    check(game.quit() == 0, "Escape ends the recorded session with status 0")

    print("recording:\n" + recording.read_text())
    check(HEADER.match(recording.read_text()) is not None, "the recording names version and clock start")
    trace = case.folder / "trace.csv"
    table = simulate(recording, trace, stage_files)
    print("table:\n" + table)
    check(game.stdout() == table, "the table printed at exit is pyoko-sim's for the recording")
    best = next((line for line in table.splitlines() if line.startswith("3,1,")), "")
    check(best and not best.endswith(PLACEHOLDER), f"in which stage 3 has a time: {best}")
    rows = trace_rows(trace)
    check(any(r["state"] == "1" and r["stage"] == "0" and int(r["worldX"]) > 100 for r in rows),
          "the replay runs right in stage 1")
    check(any(r["stage"] == "0" and int(r["velocityY"]) < 0 for r in rows), "the replay jumps in stage 1")
    check(any(r["state"] == "1" and r["stage"] == "1" and int(r["deaths"]) > 0 for r in rows),
          "the replay dies in stage 2")
    check(any(r["stage"] == "2" and r["cleared"] == "1" for r in rows), "the replay clears stage 3")
    final = rows[-1]
    check(final["state"] == "0", "the replay ends on the title page, as the last screenshot shows")
    check(int(final["stage"]) == title_cursor(last),
          f"with the cursor on stage {int(final['stage']) + 1}, as the last screenshot shows")


def recorded_passes(path):
    try:
        return len(script_passes(path))
    except (OSError, ValueError):
        return 0


def record_interrupted(case, x, start):
    folder = case.play_folder()
    blocks = harness.block_colours()
    for name, sent in (("SIGTERM", signal.SIGTERM), ("SIGKILL", signal.SIGKILL)):
        recording = case.folder / f"cut-by-{name}.txt"
        game = start(folder, args=["--record", recording])
        game.wait_for_title()
        game.key("space")
        picture_when(game, lambda p: showing_stage(p, blocks), PLAY_TIMEOUT, f"{name}: stage 1")
        game.press("Right")
        # Written while it plays, not only at the end: the file grows as passes go by.
        first = wait_until(lambda: recorded_passes(recording), PLAY_TIMEOUT)
        seen = wait_until(lambda: (lambda n: n if n > (first or 0) else 0)(recorded_passes(recording)),
                          PLAY_TIMEOUT)
        check(first and seen, f"{name}: the recording grows during play ({first}, then {seen} passes)")
        game.process.send_signal(sent)
        status = game.process.wait(timeout=PLAY_TIMEOUT)
        game.release("Right")
        table = simulate(recording)
        kept = recorded_passes(recording)
        check(kept >= seen, f"{name}: pyoko-sim accepts the recording, {kept} passes kept ({seen} seen in play)")
        if sent == signal.SIGTERM:
            check(status == 0, "SIGTERM: a normal end, status 0")
            check(game.stdout() == table, "SIGTERM: the table printed is pyoko-sim's for the recording")
            check(script_passes(recording)[-1] == "R", "SIGTERM: the last pass is the held Right")
        else:
            check(status == -signal.SIGKILL, "SIGKILL: killed")


CASES = {"demo": demo, "record-live": record_live, "record-interrupted": record_interrupted}

if len(sys.argv) != 2 or sys.argv[1] not in CASES:
    fail("usage: demo_and_record.py " + "|".join(CASES))
# A screen the size of the picture, so that screenshots cost the least they
# can: the clear message, up for five seconds, must not be missed between two
# of them on a busy machine.
harness.run("demo_and_record_" + sys.argv[1].replace("-", "_"), CASES[sys.argv[1]],
            screen=harness.PICTURE)
