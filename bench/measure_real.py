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
  - CPU per frame: utime + stime from /proc/PID/stat over the measurement
    window, divided by the presents that fall inside that window.
  - pacing: median and 99th percentile of the present-to-present intervals
    inside the window.
  - peak memory: VmHWM just before the program is told to end.
The game is driven with xdotool as a player would: Space starts stage 1,
Right is held and Space tapped every 0.5 s; the window opens 2 s after the
start and lasts SECONDS - 3 s.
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


def run_one(kind, x, build, seconds, work):
    log = work / f"{kind}.presents"
    runtime = tempfile.mkdtemp(prefix="pyoko-bench-runtime-")
    env = x.env(LD_PRELOAD=str(build / "tests" / "libpyoko_present_probe.so"),
                PYOKO_PRESENT_LOG=str(log), XDG_RUNTIME_DIR=runtime)
    command = ([str(build / "pyoko")] if kind == "game" else
               [str(build / "bench" / "pyoko_bare_sdl_loop"), str((seconds + 1) * 60)])
    started = time.monotonic_ns()
    process = subprocess.Popen(command, cwd=build, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    stop_tapping = threading.Event()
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
        x.run("xdotool", "key", "space")
        x.run("xdotool", "keydown", "Right")

        def tap():
            while not stop_tapping.wait(0.5):
                x.run("xdotool", "key", "space", check_rc=False)
        tapper = threading.Thread(target=tap)
        tapper.start()
    window_start = started + 2 * 10**9
    time.sleep(max(0, (window_start - time.monotonic_ns()) / 1e9))
    window_start, cpu_before = time.monotonic_ns(), cpu_seconds(process.pid)
    time.sleep(seconds - 3)
    window_end, cpu_after = time.monotonic_ns(), cpu_seconds(process.pid)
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
    inside = [stamp for stamp in stamps if window_start <= stamp <= window_end]
    gaps = [(b - a) / 1e6 for a, b in zip(inside, inside[1:])]
    return {
        "start-up s": (stamps[TITLE_PRESENT[kind] - 1] - started) / 1e9,
        "CPU per frame ms": (cpu_after - cpu_before) * 1000 / max(1, len(inside)),
        "frames": len(inside),
        "pacing median ms": statistics.median(gaps),
        "pacing p99 ms": percentile(gaps, 0.99),
        "peak memory MiB": memory / 1024,
    }


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    seconds = int(sys.argv[3]) if len(sys.argv) > 3 else 8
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
                    results[kind].append(run_one(kind, x, build, seconds, Path(folder)))
                game, bare = results["game"][-1], results["bare"][-1]
                print(f"round {round_number + 1:2}: " + "  ".join(
                    f"{key} {game[key]:.3f}/{bare[key]:.3f}" for key in game), flush=True)
    finally:
        x.stop()

    print(f"\n{rounds} paired rounds of {seconds} s, window {seconds - 3} s; "
          "game / bare loop per round")
    print(f"{'measure':18} {'game median':>12} {'bare median':>12} "
          f"{'ratio min':>10} {'median':>8} {'max':>8}")
    for key in results["game"][0]:
        game = [r[key] for r in results["game"]]
        bare = [r[key] for r in results["bare"]]
        ratios = [g / b for g, b in zip(game, bare) if b > 0]
        print(f"{key:18} {statistics.median(game):12.3f} {statistics.median(bare):12.3f} "
              f"{min(ratios):10.2f} {statistics.median(ratios):8.2f} {max(ratios):8.2f}")


main()
