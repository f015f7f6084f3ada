"""Desktops beyond a bare Xvfb for the window tests: a real Xorg server on the
dummy driver whose screen size xrandr can change while the game runs, more
than one X screen, and window managers other than openbox, including twm,
which knows none of the modern hints."""

import os
import shutil
import subprocess
import tempfile
from pathlib import Path

import harness
from harness import fail, wait_until

# The dummy driver offers the usual monitor modes, and these two laptop and
# desktop sizes besides; the framebuffer is made large enough for the largest.
XORG_CONFIG = """
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1366x768" 85.50 1366 1436 1579 1792 768 771 774 798 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "{width}x{height}"
    Virtual 1920 1200
  EndSubSection
EndSection
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
"""


def redirect_taken(x):
    """True once some client (a window manager) redirects the root's children:
    the one sign every window manager gives, modern hints or not."""
    out = x.run("xwininfo", "-root", "-events", check_rc=False)
    wanted = out.partition("Someone wants these events:")[2].partition("Do not")[0]
    return "SubstructureRedirect" in wanted


class WindowManagers:
    """How to start each window manager the tests use, and how to know it is up."""

    COMMANDS = {
        "openbox": ["openbox", "--sm-disable"],
        "icewm": ["icewm"],
        "twm": ["twm"],
    }
    # twm sets no _NET_SUPPORTING_WM_CHECK: redirecting the root is all it shows.
    MODERN = {"openbox", "icewm"}


def start_window_manager(x, name):
    """Starts `name` on x's display; returns once it manages windows."""
    x.wm_home = tempfile.mkdtemp(prefix=f"pyoko-{name}-")
    x.window_manager = subprocess.Popen(
        WindowManagers.COMMANDS[name],
        env=x.env(HOME=x.wm_home, XDG_CONFIG_HOME=x.wm_home, XDG_CACHE_HOME=x.wm_home),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def up():
        if x.window_manager.poll() is not None:
            return False
        if not redirect_taken(x):
            return False
        return name not in WindowManagers.MODERN or "window id" in x.run(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check_rc=False)

    if not wait_until(up):
        x.stop()
        fail(f"{name} did not start")


def start_server(command, log=None):
    """Starts an X server told to write its display number to the file
    descriptor in place of FD in `command`; the process and the display."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen([str(write_end) if word == "FD" else word for word in command],
                               pass_fds=[write_end], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        number = pipe.readline().strip()
    if not number:
        errors = []
        if log is not None and log.exists():
            errors = [line for line in log.read_text(errors="replace").splitlines()
                      if "(EE)" in line]
        fail(f"{command[0]} did not start: {errors[-5:]}")
    return process, ":" + number.decode()


class TwoScreens(harness.XServer):
    """An Xvfb with two X screens side by side, as a two-headed machine runs
    without joining its monitors; the tests work on screen 1, named the way a
    player would, DISPLAY=:N.1."""

    def __init__(self, first, second):
        self.window_manager = None
        self.process, display = start_server(
            ["Xvfb", "-displayfd", "FD", "-screen", "0", f"{first[0]}x{first[1]}x24",
             "-screen", "1", f"{second[0]}x{second[1]}x24", "-nolisten", "tcp", "-noreset"])
        self.first_display = display + ".0"
        self.display = display + ".1"
        self.screen = second


class XorgServer(harness.XServer):
    """A real Xorg server on the dummy video driver, whose screen size
    `xrandr -s` changes as it would on a laptop being docked."""

    def __init__(self, screen, window_manager=None):
        self.screen = screen
        self.window_manager = None
        self.folder = Path(tempfile.mkdtemp(prefix="pyoko-xorg-"))
        config = self.folder / "xorg.conf"
        config.write_text(XORG_CONFIG.format(width=screen[0], height=screen[1]))
        log = self.folder / "xorg.log"
        # -sharevts: several servers side by side, none taking over a console.
        # Xorg needs root (as CI has) to start this way.
        self.process, self.display = start_server(
            ["Xorg", "-displayfd", "FD", "-config", str(config), "-logfile", str(log),
             "-noreset", "-nolisten", "tcp", "-novtswitch", "-sharevts"], log)
        if window_manager:
            start_window_manager(self, window_manager)

    def resize_screen(self, size):
        """xrandr -s, then waits until the root window has the new size."""
        self.run("xrandr", "-s", f"{size[0]}x{size[1]}")
        root = wait_until(lambda: self.root_size() == size)
        if not root:
            fail(f"the screen did not become {size[0]}x{size[1]}")
        self.screen = size

    def root_size(self):
        values = dict(line.strip().partition(":")[::2]
                      for line in self.run("xwininfo", "-root").splitlines() if ":" in line)
        return int(values["Width"]), int(values["Height"])

    def stop(self):
        super().stop()
        shutil.rmtree(self.folder, ignore_errors=True)
