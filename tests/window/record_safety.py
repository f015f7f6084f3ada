"""--record never destroys or strands a file: a start that fails (no display,
another copy running, a full disk, a folder named) leaves every file in the
folder as it was, present or absent, with nothing added; a recording made
with --stage-file replays only on the same stage files.
Usage: record_safety.py CASE (no-display, second-copy or stage-file)."""

import hashlib
import os
import resource
import signal
import subprocess
import sys
from pathlib import Path

import harness
from harness import check, fail, wait_until

SIM = Path(os.environ.get("PYOKO_BUILD_DIR", "build")).resolve() / "pyoko-sim"
EXAMPLE_STAGE = Path(__file__).resolve().parent.parent.parent / "stages" / "example.txt"
OLD_RUN = "# someone's run\n60 R\n1 J\n"


def snapshot(folder, leave_out=()):
    """Every name in the folder with a checksum of what it holds."""
    return {path.name: ("folder" if path.is_dir() else hashlib.sha256(path.read_bytes()).hexdigest())
            for path in folder.iterdir() if path.name not in leave_out}


def full_disk(limit):
    """For the child: writes past `limit` bytes fail, as on a disk that is full."""
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
    return apply


def attempt(folder, env, args, status, message, before, leave_out=(), preexec=None):
    """Runs a start of the game that must fail; every file in the folder stays as it was."""
    result = subprocess.run([str(harness.EXE), *args], cwd=folder, env=env, capture_output=True,
                            text=True, timeout=harness.PATIENCE, preexec_fn=preexec)
    label = " ".join(args)
    print(f"{label}: status {result.returncode}, stderr {result.stderr.strip()!r}")
    check(result.returncode == status, f"{label}: exit status {status}")
    check(message in result.stderr, f"{label}: says '{message}'")
    check(snapshot(folder, leave_out) == before, f"{label}: every file as it was, none added")


def no_display(case, x, start):
    folder = case.play_folder()
    (folder / "old.txt").write_text(OLD_RUN)
    (folder / "a-folder").mkdir()
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env.update(HOME=str(case.folder), XDG_RUNTIME_DIR=harness.private_runtime_dir(),
               SDL_AUDIODRIVER="dummy")
    before = snapshot(folder)
    for args, status, message in (
            (["--record", "old.txt"], 2, "exists; give --force"),
            (["--record", "old.txt", "--force"], 255, "pyoko: "),
            (["--record", "new.txt"], 255, "pyoko: "),
            (["--record", "a-folder"], 2, "a directory"),
            (["--record", "a-folder", "--force"], 2, "a directory")):
        attempt(folder, env, args, status, message, before)
    for args in (["--record", "new.txt"], ["--record", "old.txt", "--force"]):
        attempt(folder, env, args, 2, "File too large", before,
                preexec=full_disk(10))


def second_copy(case, x, start):
    folder = case.play_folder()
    (folder / "old.txt").write_text(OLD_RUN)
    first = start(folder, args=["--record", "own.txt"])
    first.wait_for_window()
    own = folder / "own.txt"
    check(wait_until(lambda: own.exists() and "\n1" in own.read_text()),
          "the first copy's recording has its name once play has started")
    first.press("Right")
    # Both copies share one XDG_RUNTIME_DIR, the lock's home.
    env = x.env(XDG_RUNTIME_DIR=first.runtime_dir)
    before = snapshot(folder, leave_out={"own.txt"})
    for args in (["--record", "old.txt", "--force"], ["--record", "new.txt"],
                 ["--record", "own.txt", "--force"]):
        attempt(folder, env, args, 255, "another instance", before, leave_out={"own.txt"})
    first.release("Right")
    check(first.alive(), "the first copy still runs")
    check(first.quit() == 0, "Escape ends the first copy with status 0")

    data = own.read_bytes()
    check(b"\0" not in data, "the running copy's own recording holds no NUL bytes")
    replay = subprocess.run([str(SIM), str(own)], capture_output=True, text=True, timeout=300)
    check(replay.returncode == 0, f"pyoko-sim replays it: {replay.stderr.strip()}")
    check(replay.stdout == first.stdout(), "to the table the first copy printed")
    check("R" in data.decode().split("\n", 1)[1], "with the Right held while the others were refused")
    check(snapshot(folder, leave_out={"own.txt"}) == before, "no other file left behind")


def stage_file(case, x, start):
    folder = case.play_folder()
    stage = folder / "mine.txt"
    stage.write_bytes(EXAMPLE_STAGE.read_bytes())
    game = start(folder, args=["--stage-file", "1=mine.txt", "--record", "run.txt"])
    game.wait_for_window()
    game.key("space")
    check(wait_until(lambda: "\n1" in (folder / "run.txt").read_text()
                     if (folder / "run.txt").exists() else False), "recording")
    check(game.quit() == 0, "Escape ends the recording with status 0")

    lines = (folder / "run.txt").read_text().splitlines()
    digest = hashlib.sha256(stage.read_bytes()).hexdigest()
    print("header:\n" + "\n".join(lines[:2]))
    check(lines[0].endswith("--clock-start 10000000 --stage-file 1=mine.txt FILE"),
          "the first line says how to replay it")
    check(lines[1] == f"# stage 1: sha256 {digest}, file mine.txt",
          "the second names the stage file and its SHA-256")

    def sim(*options):
        return subprocess.run([str(SIM), *options, "run.txt"], cwd=folder, capture_output=True,
                              text=True, timeout=300)

    replay = sim("--stage-file", "1=mine.txt")
    check(replay.returncode == 0 and replay.stdout == game.stdout(),
          f"replayed with the same stage file, the same table: {replay.stderr.strip()}")
    refused = sim()
    check(refused.returncode == 2 and refused.stderr ==
          "pyoko-sim: run.txt: recorded with --stage-file 1=mine.txt; "
          "give that stage file to replay it\n", f"refused without it: {refused.stderr.strip()}")
    stage.write_text(stage.read_text().replace(".", "^", 1))
    changed = sim("--stage-file", "1=mine.txt")
    check(changed.returncode == 2 and "is not the stage 1 it was recorded with" in changed.stderr,
          f"refused once the file has changed: {changed.stderr.strip()}")
    demo = subprocess.run([str(harness.EXE), "--demo", "run.txt"], cwd=folder, env=x.env(),
                          capture_output=True, text=True, timeout=harness.PATIENCE)
    check(demo.returncode == 2 and "recorded with --stage-file 1=mine.txt" in demo.stderr,
          f"--demo refuses it the same way, before any window: {demo.stderr.strip()}")


CASES = {"no-display": no_display, "second-copy": second_copy, "stage-file": stage_file}

if len(sys.argv) != 2 or sys.argv[1] not in CASES:
    fail("usage: record_safety.py " + "|".join(CASES))
harness.run("record_safety_" + sys.argv[1].replace("-", "_"), CASES[sys.argv[1]])
