"""The game on a Wayland desktop: sway on its headless backend (wlroots, no
GPU), screenshots by grim, window places from sway's own tree.

  wayland.py xwayland       the game as a player starts it on a Wayland desktop
                            (WAYLAND_DISPLAY and DISPLAY both set, no driver
                            named): it must pick XWayland. Keys through
                            XWayland's XTEST: Space starts stage 1, F11 both
                            ways; the picture whole and centred full screen
                            and windowed; in the background it stands still.
  wayland.py native         SDL_VIDEODRIVER=wayland: the picture whole and
                            centred full screen and windowed (sway's own
                            full-screen toggle), the background pause. Keys
                            cannot be sent: sway's only way in for them is a
                            virtual keyboard, and SDL 2.26's Wayland driver
                            crashes on the first key of one (in
                            xkb_keymap_key_get_syms_by_level); stage 1 is
                            started by a --demo script instead.
  wayland.py MODE background  the same, then another window takes the
                            keyboard and the picture must stand still. Fails
                            in both modes on headless sway 1.7: the compositor
                            never tells the game's window it lost the keyboard
                            (XWayland's X focus and _NET_ACTIVE_WINDOW stay on
                            it), so it is run by hand, not by the suite.
  wayland.py pad MODE EXE   the pad-only play program under XWayland or
                            native Wayland.

Exit status 77 (skipped) only where sway cannot start on this machine."""

import json
import os
import pwd
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from PIL import Image

import harness
from harness import check, fail, wait_until
from placement import check_placed, start_stage, window_settles

SKIPPED = 77
OUTPUT = (1366, 768)
SWAY_CONFIG = f"""
output HEADLESS-1 resolution {OUTPUT[0]}x{OUTPUT[1]} position 0 0
xwayland enable
default_border normal
"""


# sway's IPC: a magic string, the payload's length and the message type.
IPC_MAGIC = b"i3-ipc"
RUN_COMMAND, GET_TREE, GET_SEATS = 0, 4, 101


def receive(connection, size):
    data = b""
    while len(data) < size:
        chunk = connection.recv(size - len(data))
        if not chunk:
            raise harness.XError("sway closed its IPC socket mid-answer")
        data += chunk
    return data


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIPPED)


class Sway:
    """sway on the headless backend in a runtime folder of its own. sway
    refuses to run as root, so under root (as CI runs) it runs as nobody;
    the game and the tools, root, can still reach its sockets."""

    def __init__(self):
        if shutil.which("sway") is None:
            skip("sway is not installed")
        self.folder = Path(tempfile.mkdtemp(prefix="pyoko-sway-"))
        (self.folder / "config").write_text(SWAY_CONFIG)
        user = {}
        if os.getuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(self.folder, nobody.pw_uid, nobody.pw_gid)
            user = {"user": nobody.pw_uid, "group": nobody.pw_gid, "extra_groups": []}
        self.folder.chmod(0o700)
        self.log = open(self.folder.parent / f"{self.folder.name}.log", "w+")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.folder),
               "XDG_RUNTIME_DIR": str(self.folder), "WLR_BACKENDS": "headless",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        self.process = subprocess.Popen(["sway", "-c", str(self.folder / "config")], env=env,
                                        stdout=self.log, stderr=self.log, **user)
        up = wait_until(lambda: self.process.poll() is not None or (
            list(self.folder.glob("sway-ipc.*.sock")) and (self.folder / "wayland-1").exists()))
        if not up or self.process.poll() is not None:
            self.log.flush()
            tail = Path(self.log.name).read_text(errors="replace").strip().splitlines()[-3:]
            ended = self.process.poll() is not None
            self.stop()
            # Only a sway that gave up is a machine without the means; one
            # still starting after all that time is a fault of its own.
            if not ended:
                fail(f"sway still not up after {harness.PATIENCE} s: {tail}")
            skip(f"sway cannot start on this machine: {tail}")
        self.ipc = str(next(self.folder.glob("sway-ipc.*.sock")))
        try:
            self.x_display = self.xwayland_display()
            # A desktop has a keyboard, and windows learn they have or lose it
            # only when the seat has one: a virtual one that presses nothing
            # stands in.
            self.keyboard = subprocess.Popen(["wtype", "-s", "86400000"], env=self.env())
            if not wait_until(
                    lambda: all(seat["capabilities"] for seat in self.ask(GET_SEATS))):
                fail("sway's seat got no keyboard")
        except BaseException:
            self.stop()
            raise

    def env(self, **extra):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.update(XDG_RUNTIME_DIR=str(self.folder), WAYLAND_DISPLAY="wayland-1",
                   SWAYSOCK=self.ipc, SDL_AUDIODRIVER="dummy")
        env.update(extra)
        return env

    def run(self, *command):
        result = subprocess.run(list(command), env=self.env(), capture_output=True, text=True,
                                timeout=harness.PATIENCE)
        if result.returncode != 0:
            raise harness.XError(f"{' '.join(command)}: {result.stderr.strip()}")
        return result.stdout

    def ask(self, kind, payload=""):
        """One message on sway's IPC socket and its answer, read as JSON.
        Not swaymsg, which gives up after three seconds without an answer:
        a busy machine can keep sway from answering that soon."""
        body = payload.encode()
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
            connection.settimeout(harness.PATIENCE)
            connection.connect(self.ipc)
            connection.sendall(IPC_MAGIC + struct.pack("<II", len(body), kind) + body)
            header = receive(connection, len(IPC_MAGIC) + 8)
            length, _ = struct.unpack("<II", header[len(IPC_MAGIC):])
            return json.loads(receive(connection, length))

    def command(self, text):
        """Runs a sway command, failing the test when sway refuses it."""
        for result in self.ask(RUN_COMMAND, text):
            if not result.get("success"):
                raise harness.XError(f"sway refuses {text!r}: {result.get('error')}")

    def xwayland_display(self):
        """The DISPLAY sway gives its X clients, asked of a command it runs.
        XWayland lets in only sway's own user; the game, xdotool and the
        test are let in as well when they run as another (root under nobody)."""
        answer = self.folder / "display"
        user = pwd.getpwuid(os.getuid()).pw_name
        ask = self.folder / "ask.sh"
        ask.write_text(f"xhost +si:localuser:{user} >/dev/null\necho \"$DISPLAY\" >{answer}\n")
        os.chown(ask, self.folder.stat().st_uid, self.folder.stat().st_gid)
        self.command(f"exec sh {ask}")
        if not wait_until(lambda: answer.exists() and answer.read_text().strip()):
            fail("sway did not tell its XWayland display")
        return answer.read_text().strip()

    def screenshot(self):
        with tempfile.NamedTemporaryFile(suffix=".png") as file:
            self.run("grim", file.name)
            return Image.open(file.name).convert("RGB")

    def window(self, title):
        """The node of the window with this title in sway's tree, or None."""
        def walk(node):
            if node.get("name") == title and node.get("pid"):
                return node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = walk(child)
                if found:
                    return found
            return None
        return walk(self.ask(GET_TREE))

    def stop(self):
        keyboard = getattr(self, "keyboard", None)
        if keyboard is not None:
            keyboard.kill()
            keyboard.wait()
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=harness.PATIENCE)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class SwayGame(harness.Game):
    """The game in sway: placed and read back through sway, keys through
    XWayland's XTEST where the game is an X client."""

    def __init__(self, sway, folder, native, args=()):
        self.sway = sway
        self.x = sway
        self.native = native
        self.window = None
        runtime = harness.private_runtime_dir()
        extra = {"SDL_VIDEODRIVER": "wayland"} if native else {"DISPLAY": sway.x_display}
        self.stderr_path = Path(folder).parent / f"stderr-{id(self)}.txt"
        self.stderr_file = open(self.stderr_path, "w+")
        self.runtime_dir = runtime
        # Its own XDG_RUNTIME_DIR holds the game's lock; sway's socket is named in full.
        env = sway.env(XDG_RUNTIME_DIR=runtime,
                       WAYLAND_DISPLAY=str(sway.folder / "wayland-1"), **extra)
        self.process = subprocess.Popen([str(harness.EXE), *map(str, args)], cwd=folder, env=env,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr_file)

    def geometry(self):
        """The window's inside on the output, as (x, y, width, height)."""
        node = self.sway.window("Pyoko")
        if node is None:
            raise harness.XError("no Pyoko window in sway's tree")
        outer, inner = node["rect"], node["window_rect"]
        if node.get("fullscreen_mode"):
            return (outer["x"], outer["y"], outer["width"], outer["height"])
        return (outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"], inner["height"])

    def shell(self):
        return self.sway.window("Pyoko")["shell"]

    def wait_for_window(self, timeout=harness.PATIENCE):
        def showing():
            try:
                self.window = self.sway.window("Pyoko")
                return self.window is not None and self.picture().getbbox() is not None
            except harness.XError:
                return False

        if not wait_until(showing, timeout):
            fail(f"no game picture within {timeout} s; stderr: {self.stderr()}")
        self.focus()

    def picture(self):
        x, y, width, height = self.picture_area()
        shot = self.sway.screenshot().crop((x, y, x + width, y + height))
        return shot.resize(harness.PICTURE, Image.NEAREST)

    def focus(self):
        self.sway.command('[title="^Pyoko$"] focus')

    def x_run(self, *command):
        return subprocess.run(list(command), env=self.sway.env(DISPLAY=self.sway.x_display),
                              capture_output=True, text=True, timeout=harness.PATIENCE,
                              check=True)

    def key(self, name, hold=0.1):
        if self.native:
            fail("no key can reach SDL's Wayland driver without crashing it")
        self.x_run("xdotool", "keydown", name)
        time.sleep(hold)
        self.x_run("xdotool", "keyup", name)


def toggle_full_screen(game):
    """F11 where keys reach the game; sway's own toggle where they cannot."""
    if game.native:
        game.sway.command('[title="^Pyoko$"] fullscreen toggle')
    else:
        game.key("F11")


def background_pause(case, game, sway):
    """Another window takes the keyboard: the picture stands still; back on
    the game, it moves again. Under XWayland the other window is an X one:
    sway 1.7 tells an X window nothing when a Wayland one takes the keyboard
    (its X focus and _NET_ACTIVE_WINDOW stay), so no X game can know."""
    def changes_within(seconds):
        before = game.picture()
        return wait_until(lambda: game.picture() != before, seconds) is not None

    check(changes_within(harness.PATIENCE), "the picture moves while the game has the keyboard")
    if game.native:
        sway.command("exec weston-simple-shm")
        other = "simple-shm"
    else:
        sway.command(f"exec env DISPLAY={sway.x_display} xmessage elsewhere")
        other = "xmessage"
    check(wait_until(lambda: sway.window(other) is not None) is not None,
          "another window opens and takes the keyboard")
    # sway makes room for it: the game's window shrinks first.
    window_settles(game, lambda now: True)
    paused = harness.still_picture(game)
    check(paused is not None, "the picture stands still in the background")
    case.keep(paused, "background")
    game.focus()
    check(changes_within(harness.PATIENCE), "it moves again once it has the keyboard again")


def desktop(native, background):
    def body(case):
        blocks = harness.block_colours()
        sway = Sway()
        game = None
        try:
            folder = case.play_folder()
            args = ()
            if native:
                script = case.folder / "start.txt"
                script.write_text("60 -\n10 J\n")  # Space on the title page: stage 1
                args = ("--demo", script)
            game = SwayGame(sway, folder, native, args)
            if native:
                game.wait_for_window()
                check(wait_until(lambda: harness.is_block(game.picture(), 0, 14, blocks)),
                      "the demo script starts stage 1")
            else:
                start_stage(game, blocks)
            shell = game.shell()
            print(f"the game's window: {shell}")
            check(shell == ("xdg_shell" if native else "xwayland"),
                  "the window is a native Wayland one" if native else
                  "on a Wayland desktop the game runs through XWayland")
            whole = (0, 0) + OUTPUT
            check(window_settles(game, lambda now: now == whole) is not None,
                  "the window covers the output")
            check_placed(case, game, whole, blocks, "1-full-screen")
            toggle_full_screen(game)
            windowed = window_settles(game, lambda now: now != whole)
            check(windowed is not None, f"full screen ends (window {windowed})")
            check_placed(case, game, windowed, blocks, "2-windowed")
            toggle_full_screen(game)
            check(window_settles(game, lambda now: now == whole) is not None,
                  "full screen again")
            check_placed(case, game, whole, blocks, "3-full-screen-again")
            if background:
                background_pause(case, game, sway)
            check(game.alive(), f"the game still runs; stderr: {game.stderr()!r}")
        finally:
            if game is not None:
                game.kill()
            sway.stop()
    return body


def pad(native, program):
    sway = Sway()
    try:
        runtime = harness.private_runtime_dir()
        extra = {"SDL_VIDEODRIVER": "wayland"} if native else {"DISPLAY": sway.x_display}
        env = sway.env(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=str(sway.folder / "wayland-1"),
                       **extra)
        status = subprocess.run([os.path.abspath(program)], cwd=harness.ASSETS, env=env,
                                timeout=4 * harness.PATIENCE).returncode
        shutil.rmtree(runtime, ignore_errors=True)
    finally:
        sway.stop()
    return status


def main(arguments):
    if arguments[0] == "pad":
        sys.exit(pad(arguments[1] == "native", arguments[2]))
    native = arguments[0] == "native"
    background = "background" in arguments[1:]
    case = harness.Case(f"wayland-{arguments[0]}")
    try:
        desktop(native, background)(case)
    finally:
        case.cleanup()
    print(f"PASS {case.name}")


if __name__ == "__main__":
    main(sys.argv[1:])
