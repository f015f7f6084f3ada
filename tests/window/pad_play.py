"""Runs the pad-only play program (pad_play.cpp, given as the argument) in a
private X server, from the assets folder as a player would start the game.
Its own runtime folder keeps its one-instance lock apart from any other game
running meanwhile."""

import os
import subprocess
import sys
import tempfile

import harness

x = harness.XServer()
try:
    with tempfile.TemporaryDirectory(prefix="pyoko-pad-runtime-") as runtime:
        command = [os.path.abspath(sys.argv[1])]
        # Its waits count passes, so a slow machine only makes it longer:
        # the limit is for a run that hangs.
        status = subprocess.run(command, cwd=harness.ASSETS, env=x.env(XDG_RUNTIME_DIR=runtime),
                                timeout=4 * harness.PATIENCE).returncode
finally:
    x.stop()
sys.exit(status)
