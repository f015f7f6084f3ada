"""The real game in a real window under Xvfb against a bare SDL2 loop on the
same renderer (bare_sdl_loop.cpp), in alternating, paired rounds. Run by
bench/measure_real.sh; see bench/README.md. Never a test: the figures are
only meaningful side by side, on one machine, in one run.

Both programs run with the present probe (tests/window/present_probe.cpp)
preloaded, which timestamps every SDL_RenderPresent on CLOCK_MONOTONIC, the
clock of time.monotonic_ns(). Per program and round:
  - start-up: from just before exec to the present that shows its first
    picture. The game presents a blank window while it sets up
    (display.cpp), then the first loop pass presents the still-empty back
    buffer, so its title page is the third present; the bare loop's first
    present is its picture.
  - CPU per frame: utime + stime from /proc/PID/stat over a window,
    divided by the presents that fall inside that window; once over a
    title window (2 s after the start, 4 s long) and once over a play window
    (from 0.5 s after Space, 5 s long).
  - pacing: median and 99th percentile of the present-to-present intervals
    inside a window. The title window is the fair one: in play each death
    holds the picture for 50 ms by design, which lands in the game's p99.
  - peak memory: VmHWM just before the program is told to end.
The game is driven with xdotool as a player would: Space starts stage 1,
Right is held and Space tapped every 0.5 s. The bare loop has no input and
is measured over windows of the same times.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "window"))
import harness  # noqa: E402

TITLE_PRESENT = {"game": 3, "bare": 1}
# Seconds: start-up settling, the title window, the stage start settling,
# the play window.
SETTLE, TITLE_SECONDS, PLAY_SETTLE, PLAY_SECONDS = 2, 4, 0.5, 5
WINDOW_NAME = {"game": "^Pyoko$", "bare": "^Pyoko bare loop$"}
CLOCK_TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICK


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def window_figures(stamps, start, end, cpu):
    """Frames presented inside [start, end], CPU per presented frame, pacing."""
    inside = [stamp for stamp in stamps if start <= stamp <= end]
    gaps = [(b - a) / 1e6 for a, b in zip(inside, inside[1:])]
    return len(inside), cpu * 1000 / max(1, len(inside)), statistics.median(gaps), \
        percentile(gaps, 0.99)


def run_one(kind, x, build, work):
    log = work / f"{kind}.presents"
    runtime = tempfile.mkdtemp(prefix="pyoko-bench-runtime-")
    env = x.env(LD_PRELOAD=str(build / "tests" / "libpyoko_present_probe.so"),
                PYOKO_PRESENT_LOG=str(log), XDG_RUNTIME_DIR=runtime)
    frames = int((SETTLE + TITLE_SECONDS + PLAY_SETTLE + PLAY_SECONDS + 1) * 60)
    command = ([str(build / "pyoko")] if kind == "game" else
               [str(build / "bench" / "pyoko_bare_sdl_loop"), str(frames)])
    started = time.monotonic_ns()
    process = subprocess.Popen(command, cwd=build, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    if kind == "game":
        # SDL may replace its first window while it sets up the renderer, so
        # focusing can miss; try again on whatever window is shown.
        def focused():
            window = x.find_window("Pyoko")
            if window is None:
                return False
            x.run("xdotool", "windowfocus", window, check_rc=False)
            return x.run("xdotool", "getwindowfocus", check_rc=False) == window
        if not harness.wait_until(focused, 10, interval=0.1):
            process.kill()
            harness.fail("the game's window did not appear")

    def measure(seconds):
        start, cpu_before = time.monotonic_ns(), cpu_seconds(process.pid)
        time.sleep(seconds)
        return start, time.monotonic_ns(), cpu_seconds(process.pid) - cpu_before

    time.sleep(max(0, (started + SETTLE * 10**9 - time.monotonic_ns()) / 1e9))
    title = measure(TITLE_SECONDS)
    stop_tapping = threading.Event()
    if kind == "game":
        x.run("xdotool", "key", "space")
        x.run("xdotool", "keydown", "Right")

        def tap():
            while not stop_tapping.wait(0.5):
                x.run("xdotool", "key", "space", check_rc=False)
        tapper = threading.Thread(target=tap)
        tapper.start()
    time.sleep(PLAY_SETTLE)
    play = measure(PLAY_SECONDS)
    memory = peak_kib(process.pid)
    if kind == "game":
        stop_tapping.set()
        tapper.join()
        x.run("xdotool", "keyup", "Right")
        x.run("xdotool", "key", "Escape")
    status = process.wait(timeout=30)
    subprocess.run(["rm", "-rf", runtime])
    if status != 0:
        harness.fail(f"{kind} ended with status {status}")
    stamps = [int(line) for line in log.read_text().split()]
    if len(stamps) < TITLE_PRESENT[kind]:
        harness.fail(f"{kind}: only {len(stamps)} presents recorded")
    _, title_cpu, title_median, title_p99 = window_figures(stamps, *title)
    play_frames, play_cpu, _, play_p99 = window_figures(stamps, *play)
    return {
        "start-up s": (stamps[TITLE_PRESENT[kind] - 1] - started) / 1e9,
        "title CPU/frame ms": title_cpu,
        "play CPU/frame ms": play_cpu,
        "play frames": play_frames,
        "title median ms": title_median,
        "title p99 ms": title_p99,
        "play p99 ms": play_p99,
        "peak memory MiB": memory / 1024,
    }


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    for needed in (build / "pyoko", build / "bench" / "pyoko_bare_sdl_loop",
                   build / "tests" / "libpyoko_present_probe.so"):
        if not needed.exists():
            sys.exit(f"missing {needed}: build pyoko, pyoko_bare_sdl_loop and pyoko_present_probe")
    x = harness.XServer()
    results = {"game": [], "bare": []}
    try:
        with tempfile.TemporaryDirectory() as folder:
            for round_number in range(rounds):
                # Alternating which goes first spreads slow drift in the
                # machine's load evenly over both.
                order = ("game", "bare") if round_number % 2 == 0 else ("bare", "game")
                for kind in order:
                    results[kind].append(run_one(kind, x, build, Path(folder)))
                game, bare = results["game"][-1], results["bare"][-1]
                print(f"round {round_number + 1:2}: " + "  ".join(
                    f"{key} {game[key]:.3f}/{bare[key]:.3f}" for key in game), flush=True)
    finally:
        x.stop()

    print(f"\n{rounds} paired rounds: title window {TITLE_SECONDS} s, play window "
          f"{PLAY_SECONDS} s; game and bare loop medians, game / bare loop ratio per round")
    print(f"{'measure':20} {'game median':>12} {'bare median':>12} "
          f"{'ratio min':>10} {'median':>8} {'max':>8}")
    for key in results["game"][0]:
        game = [r[key] for r in results["game"]]
        bare = [r[key] for r in results["bare"]]
        ratios = [g / b for g, b in zip(game, bare) if b > 0]
        print(f"{key:20} {statistics.median(game):12.3f} {statistics.median(bare):12.3f} "
              f"{min(ratios):10.2f} {statistics.median(ratios):8.2f} {max(ratios):8.2f}")


main()
