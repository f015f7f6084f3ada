"""Sound through SDL's file-writing audio driver: the title music is really
decoded and heard, the stage start's jump sound takes over the single slot
(so the music stops), and a machine without any sound device plays silently."""

import array
import os

import harness
from harness import check

RATE, CHANNELS = 44100, 2
WINDOW_SECONDS = 0.02
MUSIC_SECONDS = 30.0  # op.mp3


def samples(path):
    """The recorded output as floats in [-1, 1], for either sample format the device may use."""
    data = path.read_bytes()
    data = data[: len(data) // 4 * 4]
    as_float = array.array("f", data)
    if as_float and all(abs(value) <= 1.5 for value in as_float[:: 97]) and any(as_float):
        return as_float, 4
    as_int = array.array("h", data)
    return [value / 32768 for value in as_int], 2


def loudness(values, start_s, end_s):
    """Peak amplitude of each 20 ms window between two times."""
    per_window = int(RATE * WINDOW_SECONDS) * CHANNELS
    first, last = int(start_s * RATE) * CHANNELS, int(end_s * RATE) * CHANNELS
    return [max((abs(v) for v in values[at:at + per_window]), default=0.0)
            for at in range(first, min(last, len(values)), per_window)]


def longest_run(peaks, predicate):
    best = current = 0
    for peak in peaks:
        current = current + 1 if predicate(peak) else 0
        best = max(best, current)
    return best * WINDOW_SECONDS


def seconds_written(path):
    """How much sound the driver has written so far, in seconds of the
    16-bit samples the game asks for: cheap enough to ask often."""
    try:
        return path.stat().st_size / (RATE * CHANNELS * 2)
    except OSError:
        return 0.0


def music_then_jump(case, x, start):
    out = case.folder / "out.raw"
    game = start(case.play_folder(), SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=str(out))
    game.wait_for_title()
    # The music starts with the title page. The driver writes sound at the
    # pace it would be heard, so the file tells how long the game has been
    # playing it, however slowly the machine lets the game run.
    title_seen = seconds_written(out)
    check(harness.wait_until(lambda: seconds_written(out) >= title_seen + 2.0, interval=0.2),
          "two seconds of sound are written on the title page")
    bytes_at_space = out.stat().st_size
    blocks = harness.block_colours()
    check(harness.start_stage(game, blocks) is not None, "Space starts stage 1")
    stage_seen = seconds_written(out)
    check(harness.wait_until(lambda: seconds_written(out) >= stage_seen + 3.0, interval=0.2),
          "three more seconds of sound are written in the stage")
    check(game.alive(), "the game runs with the disk audio driver")
    check(game.quit() == 0, "Escape ends it with status 0")

    values, width = samples(out)
    space_s = bytes_at_space / (RATE * CHANNELS * width)
    total_s = len(values) / (RATE * CHANNELS)
    # Silence comes first, until the title page starts the music; on a busy
    # machine that may take seconds.
    start_s = next((index * WINDOW_SECONDS for index, peak
                    in enumerate(loudness(values, 0, space_s)) if peak > 0.05), space_s)
    print(f"{total_s:.2f} s recorded, {width}-byte samples, music from {start_s:.2f} s, "
          f"Space at {space_s:.2f} s")
    check(space_s - start_s > 1.5, "the music had time to play before Space")
    # One play of the music, which the title page starts again only 31.5 s
    # after it began: the pause between two is no drop-out.
    music = loudness(values, start_s, min(space_s, start_s + MUSIC_SECONDS) - 0.1)
    check(sum(1 for p in music if p > 0.05) > 0.8 * len(music), "the title music is heard")
    check(longest_run(music, lambda p: p == 0) < 0.3, "the music does not drop out")
    after = loudness(values, space_s, total_s)
    check(longest_run(after, lambda p: p == 0) > 1.5,
          "after the stage starts the music is cut and the slot goes silent")
    check(max(after[: int(1 / WINDOW_SECONDS)], default=0) > 0.05, "the jump sound plays at the start")


def no_sound_device(case, x, start):
    game = start(case.play_folder(), SDL_AUDIODRIVER="no-such-driver")
    picture = case.keep(game.wait_for_title(), "no-device-title")
    check((255, 255, 255) in set(picture.getdata()), "the title page is drawn without a sound device")
    blocks = harness.block_colours()
    shown = harness.start_stage(game, blocks)
    check(shown, "Space starts stage 1 without a sound device")
    case.keep(game.picture(), "no-device-stage1")
    check(game.quit() == 0, "Escape ends it with status 0")


harness.run("sound", music_then_jump)
harness.run("sound-no-device", no_sound_device)
