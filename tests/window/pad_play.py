"""Runs the pad-only play program (pad_play.cpp, given as the first argument)
in a private X server, from the assets folder as a player would start the
game. Its own runtime folder keeps its one-instance lock apart from any other
game running meanwhile. Given pyoko-sim as the second argument, the play is
recorded too, and the recording must replay in pyoko-sim to the very passes
that were played: a pad's Start recorded as what the game did with it."""

import os
import subprocess
import sys
import tempfile

import harness

TRACED_COLUMNS = 10  # pass,state,stage,worldX,screenX,y,velocityY,jumpCount,deaths,cleared

x = harness.XServer()
try:
    with tempfile.TemporaryDirectory(prefix="pyoko-pad-runtime-") as runtime:
        command = [os.path.abspath(sys.argv[1])]
        recording = os.path.join(runtime, "pad-run.txt")
        played = os.path.join(runtime, "played.csv")
        if len(sys.argv) > 2:
            command += [recording, played]
        # Its waits count passes, so a slow machine only makes it longer:
        # the limit is for a run that hangs.
        status = subprocess.run(command, cwd=harness.ASSETS, env=x.env(XDG_RUNTIME_DIR=runtime),
                                timeout=4 * harness.PATIENCE).returncode
        if status == 0 and len(sys.argv) > 2:
            replayed = os.path.join(runtime, "replayed.csv")
            sim = subprocess.run([os.path.abspath(sys.argv[2]), "--trace", replayed, recording],
                                 cwd=harness.ASSETS, capture_output=True, text=True,
                                 timeout=harness.PATIENCE)
            harness.check(sim.returncode == 0, f"pyoko-sim replays the recording: {sim.stderr}")
            with open(recording) as file:
                steps = [line.split() for line in file if not line.startswith("#")]
            harness.check(any("S" in keys and "J" not in keys for _, keys in steps),
                          "the recording holds Start without a jump")
            with open(played) as file:
                play = [line.strip() for line in file]
            with open(replayed) as file:
                replay = [",".join(line.split(",")[:TRACED_COLUMNS]) for line in file][1:]
            first_difference = next((index for index, (a, b) in enumerate(zip(play, replay))
                                     if a != b), None)
            harness.check(len(play) > 200 and len(play) == len(replay) and
                          first_difference is None,
                          f"the replay passes as played ({len(play)} played, {len(replay)} "
                          f"replayed, first difference at {first_difference})")
finally:
    x.stop()
sys.exit(status)
