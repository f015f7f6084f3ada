"""What the real-window tests share: a private X server, the real game started
in a folder of our choosing, real key presses and screenshots read as the
game's 640x480 picture.

Every game gets an XDG_RUNTIME_DIR of its own, the home of the single-instance
lock, because tests run side by side.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from PIL import Image, ImageGrab

EXE = Path(os.environ.get("PYOKO_EXE", "build/pyoko")).resolve()
ASSETS = Path(os.environ.get("PYOKO_ASSETS", "assets")).resolve()
ARTIFACTS = Path(os.environ.get("PYOKO_ARTIFACTS", "build/tests/window-artifacts")).resolve()

# The screen size of a test's X server unless it asks for another.
SCREEN = (1280, 1024)
PICTURE = (640, 480)
TILE = 32
PLAYER_YELLOW = {(255, 222, 50), (234, 176, 22)}
WHITE = (255, 255, 255)
# How long to wait for anything the game should show or do. The tests share
# the machine with builds and other tests, and a game starved of the
# processor can take many seconds over what takes it a frame on an idle
# machine; a wait ends as soon as the answer is there, so this costs nothing
# when things go well.
PATIENCE = 180


def block_colours():
    return set(Image.open(ASSETS / "block.bmp").convert("RGB").getdata())


class XError(Exception):
    pass


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)
    print("ok: " + message)


def wait_until(predicate, timeout=PATIENCE, interval=0.05):
    """The predicate's first truthy value, or None once `timeout` seconds pass."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


def private_runtime_dir():
    """A fresh folder only this user can enter, as a session's XDG_RUNTIME_DIR is."""
    return tempfile.mkdtemp(prefix="pyoko-runtime-")


def picture_area(width, height):
    """Where the whole picture belongs in a drawable of this size, as (x, y,
    width, height): as tall or as wide as the drawable allows, its shape kept,
    centred."""
    if width * PICTURE[1] >= height * PICTURE[0]:
        shown = ((height * PICTURE[0] + PICTURE[1] // 2) // PICTURE[1], height)
    else:
        shown = (width, (width * PICTURE[1] + PICTURE[0] // 2) // PICTURE[0])
    return ((width - shown[0]) // 2, (height - shown[1]) // 2) + shown


def end(process):
    """Asks a helper process to end, and makes it end if it does not."""
    process.terminate()
    try:
        process.wait(timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class XServer:
    """An Xvfb of the given screen size on whatever display number is free;
    bare, or with openbox managing its windows."""

    def __init__(self, screen=SCREEN, window_manager=False):
        self.screen = screen
        self.window_manager = None
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{screen[0]}x{screen[1]}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            fail("Xvfb did not start")
        self.display = ":" + number.decode()
        if window_manager:
            self.start_window_manager()

    def start_window_manager(self):
        import desktops  # which builds on this module
        desktops.start_window_manager(self, "openbox")

    def env(self, **extra):
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env["DISPLAY"] = self.display
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        env.update(extra)
        return env

    def run(self, *command, check_rc=True):
        result = subprocess.run(list(command), env=self.env(), capture_output=True, text=True,
                                timeout=PATIENCE)
        if check_rc and result.returncode != 0:
            raise XError(f"{' '.join(command)}: {result.stderr.strip()}")
        return result.stdout.strip()

    def screenshot(self):
        try:
            return ImageGrab.grab(xdisplay=self.display).convert("RGB")
        except OSError:
            with tempfile.NamedTemporaryFile(suffix=".png") as file:
                self.run("import", "-window", "root", file.name)
                return Image.open(file.name).convert("RGB")

    def find_window(self, name):
        """A shown window with this exact title; SDL's short-lived helper windows do not count."""
        out = self.run("xdotool", "search", "--onlyvisible", "--name", f"^{name}$", check_rc=False)
        for window in out.split():
            info = self.run("xwininfo", "-id", window, check_rc=False)
            if "IsViewable" in info:
                return window
        return None

    def stop(self):
        if self.window_manager is not None:
            end(self.window_manager)
            shutil.rmtree(self.wm_home, ignore_errors=True)
        end(self.process)


class Game:
    """The real game, started from `folder` with `exe` and `args`, on `x`'s display."""

    def __init__(self, x, folder, exe=EXE, args=(), **env):
        self.x = x
        self.stderr_path = Path(folder).parent / f"stderr-{os.getpid()}-{id(self)}.txt"
        self.stderr_file = open(self.stderr_path, "w+")
        self.stdout_path = Path(folder).parent / f"stdout-{os.getpid()}-{id(self)}.txt"
        self.stdout_file = open(self.stdout_path, "w+")
        env.setdefault("XDG_RUNTIME_DIR", private_runtime_dir())
        self.runtime_dir = env["XDG_RUNTIME_DIR"]
        self.started = time.monotonic()
        self.process = subprocess.Popen([str(exe), *map(str, args)], cwd=folder,
                                        env=x.env(**env), stdout=self.stdout_file,
                                        stderr=self.stderr_file)
        self.window = None

    def stderr(self):
        self.stderr_file.flush()
        return self.stderr_path.read_text(errors="replace")

    def stdout(self):
        self.stdout_file.flush()
        return self.stdout_path.read_text(errors="replace")

    def wait_for_window(self, timeout=PATIENCE):
        """Waits until the window is up and showing something, then gives it the keyboard.

        SDL may replace its first window while it sets up the renderer, so a
        window counts only once it shows a picture."""
        def showing():
            self.window = self.x.find_window("Pyoko")
            try:
                return self.window is not None and self.picture().getbbox() is not None
            except XError:
                return False

        if not wait_until(showing, timeout):
            fail(f"no game picture within {timeout} s; stderr: {self.stderr()}")
        self.focus()

    def wait_for_title(self, timeout=PATIENCE):
        """The title page's picture, once it is on screen and the window has
        the keyboard: the sign that the game now reads the keys sent to it.
        Each pass presents the last pass's picture and then takes in the
        window's events, so from here on a key pressed is seen by the next
        pass, however short the press."""
        self.wait_for_window(timeout)
        title = wait_until(lambda: (lambda p: p if showing_title(p) else None)(self.picture()),
                           timeout)
        if title is None:
            fail(f"no title page within {timeout} s; stderr: {self.stderr()}")
        self.focus()
        return title

    def focus(self):
        self.x.run("xdotool", "windowfocus", "--sync", self.window)

    def alive(self):
        return self.process.poll() is None

    def geometry(self):
        """Screen position and size of the window's inside."""
        info = self.x.run("xwininfo", "-id", self.window)
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def picture_area(self):
        """Where on the screen the game's picture belongs, as (x, y, width,
        height): as large as the window's inside allows, centred in it."""
        left, top, width, height = self.geometry()
        x, y, shown_width, shown_height = picture_area(width, height)
        return (left + x, top + y, shown_width, shown_height)

    def picture(self):
        """The game's 640x480 picture, read back from where it belongs in the
        window: one screen pixel from the middle of each picture pixel."""
        if self.window is None:
            return self.x.screenshot()
        x, y, width, height = self.picture_area()
        shot = self.x.screenshot().crop((x, y, x + width, y + height))
        return shot.resize(PICTURE, Image.NEAREST)

    def key(self, name, hold=0.1):
        self.x.run("xdotool", "keydown", name)
        time.sleep(hold)
        self.x.run("xdotool", "keyup", name)

    def press(self, *names):
        for name in names:
            self.x.run("xdotool", "keydown", name)

    def release(self, *names):
        for name in names:
            self.x.run("xdotool", "keyup", name)

    def quit(self, timeout=PATIENCE):
        """Escape, held briefly; the exit status, or fails when it does not end in time."""
        started = time.monotonic()
        self.key("Escape")
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            fail(f"still running {timeout} s after Escape")
        print(f"ended {time.monotonic() - started:.2f} s after Escape was pressed")
        return status

    def kill(self):
        if self.alive():
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


def cell(picture, column, row):
    """The pixels of a whole tile cell of the picture."""
    x, y = column * TILE, row * TILE
    return list(picture.crop((x, y, x + TILE, y + TILE)).getdata())


def still_picture(game, calm=2.0, timeout=PATIENCE):
    """The picture once every reading for `calm` seconds has shown it
    unchanged, or None when that does not happen in time. A game in the
    background stands still, while one that plays redraws its clock every
    frame."""
    latest = {"picture": None, "since": 0.0}

    def still():
        picture, now = game.picture(), time.monotonic()
        if picture != latest["picture"]:
            latest.update(picture=picture, since=now)
            return None
        return picture if now - latest["since"] >= calm else None

    return wait_until(still, timeout)


def showing_title(picture):
    """The title page: its name in large white letters across the top, where
    a stage has only the small heads-up text."""
    return share(list(picture.crop((30, 50, 530, 100)).getdata()), {WHITE}) > 0.1


def start_stage(game, blocks, timeout=PATIENCE):
    """Space on the title page, once it is there; the first picture with the
    floor's first tile drawn, or None when none comes within `timeout` seconds."""
    game.wait_for_title()
    game.key("space")
    return wait_until(
        lambda: (lambda p: p if is_block(p, 0, 14, blocks) else None)(game.picture()), timeout)


def share(pixels, colours):
    return sum(1 for pixel in pixels if pixel in colours) / max(1, len(pixels))


def is_block(picture, column, row, colours):
    return share(cell(picture, column, row), colours) > 0.9


def is_empty(picture, column, row):
    return share(cell(picture, column, row), {(0, 0, 0)}) == 1.0


def player_left_edge(picture):
    """The leftmost column of the chick's yellow, or None when it is not on screen."""
    xs = [index % picture.width for index, pixel in enumerate(picture.getdata())
          if pixel in PLAYER_YELLOW]
    return min(xs) if xs else None


class Case:
    """A temporary folder for one test case, its screenshots kept as artifacts."""

    def __init__(self, name):
        self.name = name
        self.folder = Path(tempfile.mkdtemp(prefix=f"pyoko-{name}-"))
        self.artifacts = ARTIFACTS / name
        shutil.rmtree(self.artifacts, ignore_errors=True)
        self.artifacts.mkdir(parents=True, exist_ok=True)

    def play_folder(self, with_assets=True):
        folder = self.folder / "play"
        folder.mkdir(exist_ok=True)
        if with_assets:
            for asset in ASSETS.iterdir():
                if asset.suffix in (".png", ".bmp", ".mp3"):
                    shutil.copy(asset, folder)
        return folder

    def keep(self, image, label):
        image.save(self.artifacts / f"{label}.png")
        return image

    def cleanup(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def run(name, body, screen=SCREEN, window_manager=False, server=None):
    """Runs body(case, x, start) with a fresh X server (an Xvfb, or what
    server() makes); start(folder, **options) starts a Game there. Whatever
    happens, every game is killed afterwards."""
    case = Case(name)
    x = server() if server else XServer(screen, window_manager)
    games = []

    def start(folder, **options):
        games.append(Game(x, folder, **options))
        return games[-1]

    try:
        body(case, x, start)
    finally:
        for game in games:
            game.kill()
        x.stop()
        case.cleanup()
    print(f"PASS {name}")
