"""What the desktop does to a running game: no display at all, a second copy
started while one runs, the window losing and regaining the keyboard, a close
request while it is in the background, and signals, after which the game
leaves a line saying why it ended.
Usage: desktop_events.py [CASE...] (all cases by default)."""

import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import harness
from harness import check


def no_display(case, x, start):
    folder = case.play_folder()
    runtime = Path(tempfile.mkdtemp(dir=case.folder))
    for label, extra in (("no XDG_RUNTIME_DIR", {}), ("with XDG_RUNTIME_DIR", {"XDG_RUNTIME_DIR": str(runtime)})):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER")}
        # Without XDG_RUNTIME_DIR the lock goes under $HOME/.cache: a private one here.
        env["HOME"] = str(case.folder)
        env.update(extra)
        started = time.monotonic()
        result = subprocess.run([str(harness.EXE)], cwd=folder, env=env,
                                capture_output=True, text=True, timeout=harness.PATIENCE)
        took = time.monotonic() - started
        lines = result.stderr.strip().splitlines()
        print(f"{label}: status {result.returncode} after {took:.2f} s, stderr {lines}")
        check(result.returncode == 255, f"{label}: exit status 255")
        check(len(lines) == 1 and lines[0].startswith("pyoko: "), f"{label}: one line on stderr")


def second_instance(case, x, start):
    folder = case.play_folder()
    flag = case.folder / "start-second"
    # Both copies share one XDG_RUNTIME_DIR, the lock's home.
    script = f'''
        "$0" 2>first.err & first=$!
        echo $first >first.pid
        while [ ! -e "{flag}" ]; do sleep 0.05; done
        started=$(date +%s%N)
        "$0" 2>second.err
        echo "$? $(( ($(date +%s%N) - started) / 1000000 ))" >second.status
        wait $first
        echo $? >first.status
    '''
    env = x.env(XDG_RUNTIME_DIR=harness.private_runtime_dir())
    shell = subprocess.Popen(["bash", "-c", script, str(harness.EXE)], cwd=folder, env=env)
    first = harness.Game.__new__(harness.Game)  # the first copy, driven through its window
    first.x, first.window, first.process = x, None, shell
    first.stderr = lambda: (folder / "first.err").read_text()
    first.wait_for_title()
    flag.touch()
    status = folder / "second.status"
    check(harness.wait_until(lambda: status.exists() and status.read_text().strip()),
          "the second copy ends by itself")
    code, ms = status.read_text().split()
    second_err = (folder / "second.err").read_text().strip().splitlines()
    print(f"second copy: status {code} after {ms} ms, stderr {second_err}")
    check(code == "255", "the second copy exits with status 255")
    check(len(second_err) == 1 and "another instance" in second_err[0], "with one clear line")
    check(shell.poll() is None, "the first copy still runs")
    first.key("space")
    blocks = harness.block_colours()
    check(harness.wait_until(lambda: harness.is_block(first.picture(), 0, 14, blocks)),
          "the first copy still responds to keys")
    case.keep(first.picture(), "first-still-playing")
    first.key("Escape")
    shell.wait(timeout=harness.PATIENCE)
    check((folder / "first.status").read_text().strip() == "0", "the first copy quits with status 0")


def send_close_request(display, window):
    """What a window manager's close button sends: WM_PROTOCOLS / WM_DELETE_WINDOW."""
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.c_void_p]
    xlib.XFlush.argtypes = xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]

    connection = xlib.XOpenDisplay(display.encode())
    event = Event()
    event.message.type = 33  # ClientMessage
    event.message.window = int(window)
    event.message.message_type = xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.message.format = 32
    event.message.data[0] = xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    xlib.XSendEvent(connection, int(window), 0, 0, ctypes.byref(event))
    xlib.XFlush(connection)
    xlib.XCloseDisplay(connection)


def focus(case, x, start):
    game = start(case.play_folder())
    blocks = harness.block_colours()
    check(harness.start_stage(game, blocks) is not None, "stage 1 runs")
    other = subprocess.Popen(["xmessage", "-geometry", "+0+0", "elsewhere"], env=x.env(),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        other_window = harness.wait_until(lambda: x.find_window("xmessage"))
        check(other_window is not None, "a second X client is up")

        def changes():
            before = game.picture()
            return harness.wait_until(lambda: game.picture() != before) is not None

        check(changes(), "the stage clock moves the picture while focused")
        x.run("xdotool", "windowfocus", "--sync", other_window)
        paused = harness.still_picture(game)
        check(paused is not None, "the picture stands still while another window has the keyboard")
        case.keep(paused, "1-unfocused")
        check(game.alive(), "and the game waits, still running")
        game.focus()
        check(changes(), "it moves again once focused again")
        case.keep(game.picture(), "2-refocused")
        x.run("xdotool", "windowfocus", "--sync", other_window)
        check(harness.still_picture(game) is not None, "in the background again")
        send_close_request(x.display, game.window)
        try:
            status = game.process.wait(timeout=harness.PATIENCE)
        except subprocess.TimeoutExpired:
            harness.fail("a close request in the background did not end the game")
        check(status == 0, "a close request while in the background ends it with status 0")
    finally:
        other.kill()
        other.wait()


def last_words(case, x, start):
    """Ended by anything but Escape, the game says why in one line on stderr:
    a quit request (SIGTERM, or SIGHUP as the terminal closes) ends it with
    status 0, a fatal signal as that signal would."""
    for signal_number, status, words in ((signal.SIGTERM, 0, "asked to quit"),
                                         (signal.SIGHUP, 0, "hung up (SIGHUP"),
                                         (signal.SIGSEGV, -signal.SIGSEGV, "stopped by signal 11")):
        game = start(case.play_folder())
        game.wait_for_window()
        game.process.send_signal(signal_number)
        try:
            ended = game.process.wait(timeout=harness.PATIENCE)
        except subprocess.TimeoutExpired:
            harness.fail(f"still running {harness.PATIENCE} s after {signal_number.name}")
        lines = [line for line in game.stderr().splitlines() if line.startswith("pyoko: ")]
        print(f"{signal_number.name}: status {ended}, stderr {lines}")
        check(ended == status, f"{signal_number.name}: exit status {status}")
        check(len(lines) == 1 and words in lines[0], f"{signal_number.name}: one line saying why")


CASES = {"no-display": no_display, "second-instance": second_instance, "focus": focus,
         "last-words": last_words}
for name in sys.argv[1:] or CASES:
    harness.run(f"desktop-{name}", CASES[name])
