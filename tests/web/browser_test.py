#!/usr/bin/python3
"""The web page played in a real browser: the built page is served from this
machine, opened in Debian's headless Chromium through chromedriver (Selenium),
driven with real key events and judged from screenshots.

    browser_test.py PAGE_FOLDER ARTIFACT_FOLDER [--exchange PROGRAM] [--steps a,b]

The picture each check judges is kept in ARTIFACT_FOLDER, with the page's
console and chromedriver's log. The picture is found inside the canvas by the
same letterbox rule the game uses (scaled by the smaller of the two ratios,
centred), and each of the game's pixels is read at its centre. What the page
plays is listened to through an analyser slipped in before its speakers, and
the page's folder is weighed against the most a page may weigh.

Every wait is for what the page shows, up to a deadline long enough for a
busy machine, which costs nothing when the page answers early. The test is a
list of steps (STEPS at the end) played in order on one page.
"""

import argparse
import base64
import contextlib
import functools
import hashlib
import http.server
import io
import json
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
from pathlib import Path

import numpy as np
from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

ROOT = Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"
WIDTH, HEIGHT, TILE = 640, 480, 32
# The browser's viewport: not the picture's shape, so the letterbox shows.
VIEWPORT = (900, 760)
WHITE = np.array([255, 255, 255])

# Tile letters of the layout grids and the image each one shows; "h" (a
# hidden block) shows nothing until struck, then a block.
TILE_IMAGES = {
    "#": "block.bmp", "x": "block.bmp", "W": "block.bmp", "^": "toge.png",
    "v": "toge2.png", "o": "maru.png", "I": "bou.png", "L": "block3.png",
    "R": "block4.png", "F": "hata.png", "S": "bane.png",
}
# The heads-up text covers these cells (rows 1-2, columns 0-9) during play.
HUD_CELLS = {(row, column) for row in (1, 2) for column in range(10)}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)
    print("ok: " + message, flush=True)


# ---------------------------------------------------------------- the layout

def stage_grid(name):
    """The rows of a built-in layout, read from the game's own source."""
    text = (ROOT / "src/stage/layout_grids.h").read_text(encoding="utf-8")
    body = text.split(f"inline constexpr Grid {name} = {{", 1)[1].split("};", 1)[0]
    rows = re.findall(r'/\* \d+ \*/ "([^"]*)"', body)
    if len(rows) != 15:
        raise Failure(f"{name}: expected 15 rows in layout_grids.h, found {len(rows)}")
    return rows


@functools.lru_cache(maxsize=None)
def tile_picture(file_name):
    """A tile as drawn over black: alpha blended, or exact black left out."""
    image = Image.open(ASSETS / file_name)
    if "A" in image.getbands() or "transparency" in image.info:
        over = Image.new("RGBA", image.size, (0, 0, 0, 255))
        over.alpha_composite(image.convert("RGBA"))
        image = over
    return np.asarray(image.convert("RGB"), dtype=np.int16)


def stage_picture(rows, hidden_as_block):
    picture = np.zeros((HEIGHT, len(rows[0]) * TILE, 3), dtype=np.int16)
    for row, line in enumerate(rows):
        for column, letter in enumerate(line):
            name = TILE_IMAGES.get(letter, "block.bmp" if letter == "h" and hidden_as_block else None)
            if name:
                picture[row * TILE:(row + 1) * TILE, column * TILE:(column + 1) * TILE] = tile_picture(name)
    return picture


def cells_off(game, expected, skip=frozenset()):
    """The (row, column) cells of the screen whose pixels differ from `expected`."""
    differs = np.abs(game - expected).max(axis=2) > 2
    cells = differs.reshape(HEIGHT // TILE, TILE, WIDTH // TILE, TILE).any(axis=(1, 3))
    return {(int(r), int(c)) for r, c in zip(*np.nonzero(cells))} - skip


def within_one_sprite(cells):
    """True when the cells fit in the 2x2 block a 32x32 sprite can overlap."""
    if not cells:
        return True
    rows = [r for r, _ in cells]
    columns = [c for _, c in cells]
    return max(rows) - min(rows) <= 1 and max(columns) - min(columns) <= 1


def candidate_offsets(game, picture):
    """Scroll offsets worth a full comparison: those at which the middle line
    of each row of cells matches, but for at most two adjacent cells (where
    the player may be). The heads-up text's rows are left out."""
    keep = np.ones(picture.shape[1] - WIDTH + 1, dtype=bool)
    for y in [row * TILE + TILE // 2 for row in range(HEIGHT // TILE) if row not in (1, 2)]:
        windows = np.lib.stride_tricks.sliding_window_view(picture[y], WIDTH, axis=0)
        # windows: offset x colour x pixel
        differs = (np.abs(windows - game[y].T[None]) > 2).any(axis=1)
        cells = differs.reshape(differs.shape[0], WIDTH // TILE, TILE).any(axis=2)
        count = cells.sum(axis=1)
        first = cells.argmax(axis=1)
        last = WIDTH // TILE - 1 - cells[:, ::-1].argmax(axis=1)
        keep &= (count == 0) | ((count <= 2) & (last - first <= 1))
    return np.nonzero(keep)[0]


PLAYER_YELLOW = np.array([255, 222, 50])


def player_left(game):
    """The leftmost game x of the chick's body colour, None when it is not
    on screen (no tile has that colour)."""
    columns = np.nonzero((game == PLAYER_YELLOW).all(axis=2).any(axis=0))[0]
    return int(columns[0]) if len(columns) else None


def match_stage(game, rows):
    """The scroll offset at which `game` shows the stage, apart from the
    player's cells and the heads-up text, with those cells; None if none."""
    pictures = [stage_picture(rows, False), stage_picture(rows, True)]
    best = None
    for offset in candidate_offsets(game, pictures[0]):
        # Hidden blocks may have been struck: either picture of a cell will do.
        off = cells_off(game, pictures[0][:, offset:offset + WIDTH], HUD_CELLS)
        if off:
            off &= cells_off(game, pictures[1][:, offset:offset + WIDTH], HUD_CELLS)
        if within_one_sprite(off) and (best is None or len(off) < len(best[1])):
            best = (offset, off)
    return best


# --------------------------------------------------------------- stage links

# Each tile letter's code, and the link's letters (base64url without padding).
TILE_CODES = {"#": 0, ".": 1, "^": 2, "v": 3, "o": 4, "x": 5, "I": 6, "L": 7, "R": 8, "h": 9,
              "F": 11, "W": 12, "S": 13}
LETTERS = {code: letter for letter, code in TILE_CODES.items()}


def fnv1a(data):
    hash = 2166136261
    for byte in data:
        hash = ((hash ^ byte) * 16777619) & 0xFFFFFFFF
    return hash


def link_text(rows, notes=b""):
    """The text of a link to the stage, written here from the format's own
    description (version 1), so the page is held to it."""
    data = bytearray()
    length = len(notes)
    while True:
        data.append((length & 0x7F) | (0x80 if length > 0x7F else 0))
        length >>= 7
        if not length:
            break
    data += notes
    codes = [TILE_CODES[letter] for row in rows for letter in row]
    at = 0
    while at < len(codes):
        count = 1
        while at + count < len(codes) and codes[at + count] == codes[at]:
            count += 1
        at += count
        code = codes[at - 1]
        while count > 16:
            taken = min(count, 256)
            data += bytes([0xE0 + code, taken - 1])
            count -= taken
        if count:
            data.append(16 * code + count - 1)
    data += (fnv1a(data) & 0xFFFFFF).to_bytes(3, "big")
    return "1" + base64.urlsafe_b64encode(bytes(data)).decode().rstrip("=")


def stage_of_link(text):
    """The rows of a link's stage, read by the same description; None for
    a text that is no whole stage."""
    try:
        data = base64.urlsafe_b64decode(text[1:] + "=" * (-len(text[1:]) % 4))
    except ValueError:
        return None
    at, length, shift = 0, 0, 0
    while True:
        length |= (data[at] & 0x7F) << shift
        shift += 7
        at += 1
        if not data[at - 1] & 0x80:
            break
    at += length
    codes = []
    while len(codes) < 15 * 140 and at < len(data):
        byte = data[at]
        if byte >= 0xE0:
            codes += [byte - 0xE0] * (data[at + 1] + 1)
            at += 2
        else:
            codes += [byte // 16] * (byte % 16 + 1)
            at += 1
    if text[0] != "1" or len(codes) != 15 * 140 or data[at:] != (fnv1a(data[:at]) & 0xFFFFFF).to_bytes(3, "big"):
        return None
    letters = "".join(LETTERS.get(code, "?") for code in codes)
    return [letters[row * 140:(row + 1) * 140] for row in range(15)]


# The editor's stage view: 16 columns at play scale, its grid lines on each
# cell's first row and column of pixels, the heads-up rows tinted, the
# chick's start drawn over columns 0-1; fake, hidden and warp blocks marked.
VIEW_COLUMNS = 16
MARKED = {"x", "h", "W"}


def editor_cell_shows(game, row, column, letter):
    """Whether the view's cell shows the tile's picture (over black for an
    empty cell), inside its grid lines and the pointer's outline."""
    inner = game[row * TILE + 3:(row + 1) * TILE - 3, column * TILE + 3:(column + 1) * TILE - 3]
    name = TILE_IMAGES.get(letter)
    want = tile_picture(name)[3:-3, 3:-3] if name else np.zeros_like(inner)
    return bool((np.abs(inner - want) <= 2).all())


def editor_cells_off(game, rows):
    """The cells of the view that do not show what `rows` has there."""
    return [(row, column) for row in range(15) if row not in (1, 2) for column in range(2, VIEW_COLUMNS)
            if rows[row][column] not in MARKED and not editor_cell_shows(game, row, column, rows[row][column])]


# --------------------------------------------------------------- the browser

# Loading the page means compiling its WebAssembly, slow on a loaded machine.
LOAD_DEADLINE = 180
# Any other answer from the page.
DEADLINE = 60
# How long a touchmove may take to reach the page (see Fingers.slide).
SLIDE_DEADLINE = 10
# How long the picture must stay the same to count as standing still; while
# the game runs, its heads-up clock changes with every pass.
STILL_SPAN = 2.0
# What the page may weigh, every file of its folder counted.
PAGE_LIMIT = 2_000_000
# Louder than this is sound: silence is exactly 0.
SOUND_FLOOR = 0.01

# Each key as Selenium names it, and as the DevTools protocol does (key and
# Windows key code) for the keyboard's auto-repeat, which Selenium lacks.
KEYS = {
    "Space": (Keys.SPACE, " ", 32), "ArrowRight": (Keys.ARROW_RIGHT, "ArrowRight", 39),
    "Backspace": (Keys.BACKSPACE, "Backspace", 8), "F11": (Keys.F11, "F11", 122),
}


def wait_until(probe, done, timeout=DEADLINE, interval=0.1):
    """Calls `probe` until `done` holds for its result or the deadline has
    passed, and returns the last result."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if done(result) or time.monotonic() > deadline:
            return result
        time.sleep(interval)


LISTENER = """
(() => {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  const connect = AudioNode.prototype.connect;
  class Listened extends Context {
    constructor(...args) {
      super(...args);
      this.testAnalyser = this.createAnalyser();
      const silent = this.createGain();
      silent.gain.value = 0;
      connect.call(connect.call(this.testAnalyser, silent), this.destination);
      window.listenedAudio = this;
    }
  }
  window.AudioContext = window.webkitAudioContext = Listened;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (this.context instanceof Listened && target === this.context.destination &&
        this !== this.context.testAnalyser) {
      connect.call(this, this.context.testAnalyser);
    }
    return connect.call(this, target, ...rest);
  };
})();
"""
LOUDEST_SAMPLE = """(() => {
  const context = window.listenedAudio;
  if (!context) return 0;
  const samples = new Float32Array(context.testAnalyser.fftSize);
  context.testAnalyser.getFloatTimeDomainData(samples);
  return samples.reduce((loudest, sample) => Math.max(loudest, Math.abs(sample)), 0);
})()"""


class Browser:
    """One headless Chromium tab, driven through chromedriver."""

    def __init__(self, artifacts):
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium")
        for argument in ["--headless=new", "--no-sandbox", "--use-angle=swiftshader",
                         "--enable-unsafe-swiftshader", "--no-first-run", "--no-default-browser-check",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--disable-quic", "--mute-audio",
                         "--autoplay-policy=user-gesture-required",
                         f"--window-size={VIEWPORT[0]},{VIEWPORT[1]}"]:
            options.add_argument(argument)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        service = Service(shutil.which("chromedriver"),
                          service_args=[f"--log-path={artifacts / 'chromedriver.log'}"])
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_page_load_timeout(LOAD_DEADLINE)
        self.driver.set_script_timeout(DEADLINE)
        self.console = []

    def open(self, url):
        # Before the page's own scripts: whatever the page plays to the
        # speakers is also fed to an analyser the test can read (and on
        # through a silent gain, so the browser keeps pulling it).
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": LISTENER})
        self.driver.get(url)

    def loudest_sample(self):
        """The largest magnitude among the samples the page plays right now."""
        return self.evaluate(LOUDEST_SAMPLE)

    def evaluate(self, expression):
        return self.driver.execute_script("return " + expression)

    def key_down(self, name):
        ActionChains(self.driver).key_down(KEYS[name][0]).perform()

    def key_up(self, name):
        ActionChains(self.driver).key_up(KEYS[name][0]).perform()

    def repeat(self, name):
        """Another key down of a held key, marked as the keyboard's auto-repeat."""
        _, key, code = KEYS[name]
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": "keyDown", "autoRepeat": True, "key": key, "code": name,
            "windowsVirtualKeyCode": code, "nativeVirtualKeyCode": code})

    @contextlib.contextmanager
    def holding(self, name):
        """The key held down for the body of a `with`."""
        self.key_down(name)
        try:
            yield
        finally:
            self.key_up(name)

    def hold_until(self, name, probe, done, timeout=DEADLINE):
        """Holds the key down, repeating as a keyboard does, until `done`
        holds for `probe`'s result, then lets it go; returns the last result.
        The page may only act on a key in a later input event: full screen,
        which a browser allows only while handling one, waits for it."""
        def repeating():
            result = probe()
            if not done(result):
                self.repeat(name)
            return result
        with self.holding(name):
            return wait_until(repeating, done, timeout)

    def emulate(self, width, height):
        """A phone or tablet: a viewport of this many CSS pixels, two screen
        pixels each (so even a phone's picture has a screen pixel or more for
        each of the game's), and a touch screen."""
        portrait = height >= width
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 2, "mobile": True,
            "screenOrientation": {"type": "portraitPrimary" if portrait else "landscapePrimary",
                                  "angle": 0 if portrait else 90}})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def touch(self, kind, fingers):
        """A touch event as the screen sends it: `fingers` maps each finger
        still on the screen to its (x, y). The protocol's touchEnd and
        touchCancel lift every finger."""
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": x, "y": y, "id": finger} for finger, (x, y) in fingers.items()]})

    def centre(self, selector):
        return self.evaluate(f"(() => {{ const r = document.querySelector('{selector}')"
                             ".getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()")

    def connect_pad(self):
        """A standard-mapping gamepad, connected now, as the Gamepad API
        shows one: navigator.getGamepads() lists it and the window hears of it."""
        self.evaluate("(() => {"
                      " const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));"
                      " window.testPad = { id: 'Test pad', index: 0, connected: true, mapping: 'standard',"
                      " timestamp: performance.now(), axes: [0, 0, 0, 0], buttons };"
                      " navigator.getGamepads = () => [window.testPad];"
                      " const connected = new Event('gamepadconnected');"
                      " connected.gamepad = window.testPad;"
                      " window.dispatchEvent(connected); })()")

    def press_pad(self, button, down):
        self.evaluate(f"(() => {{ const pad = window.testPad; pad.buttons[{button}] = {{ pressed: {str(down).lower()},"
                      f" touched: {str(down).lower()}, value: {int(down)} }}; pad.timestamp = performance.now(); }})()")

    @contextlib.contextmanager
    def pressing_pad(self, button):
        self.press_pad(button, True)
        try:
            yield
        finally:
            self.press_pad(button, False)

    def click_at(self, x, y):
        """A left click of the mouse at a CSS pixel of the viewport, moved
        there first, as Chromium's input sends one."""
        for kind, buttons in (("mouseMoved", 0), ("mousePressed", 1), ("mouseReleased", 0)):
            self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "none" if kind == "mouseMoved" else "left",
                "buttons": buttons, "clickCount": 0 if kind == "mouseMoved" else 1})

    def click_picture(self, x, y):
        """A click on the game's pixel (x, y), found by the letterbox rule."""
        left, top, width, height = self.evaluate(
            "(() => { const r = Module.canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
        area_x, area_y, area_width, area_height = letterbox(width, height)
        self.click_at(left + area_x + (x + 0.5) * area_width / WIDTH, top + area_y + (y + 0.5) * area_height / HEIGHT)

    def press_keys(self, *keys):
        """Keys pressed in turn, each down and up; a modifier among them
        (Keys.CONTROL) is held until the end."""
        chain = ActionChains(self.driver)
        held = [key for key in keys if key == Keys.CONTROL]
        for key in held:
            chain.key_down(key)
        for key in keys:
            if key not in held:
                chain.send_keys(key)
        for key in held:
            chain.key_up(key)
        chain.perform()

    def screenshot(self):
        return Image.open(io.BytesIO(self.driver.get_screenshot_as_png())).convert("RGB")

    def canvas_box(self):
        """The canvas's box in the screenshot's pixels."""
        return self.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                             " return [r.left, r.top, r.width, r.height].map((v) => v * devicePixelRatio); })()")

    def console_lines(self):
        """Everything the page has logged so far: its console and uncaught exceptions."""
        self.console += [entry["message"] for entry in self.driver.get_log("browser")]
        return self.console

    def close(self):
        self.driver.quit()


def letterbox(width, height):
    """The picture's area (x, y, width, height) in a drawing of this many
    pixels, in whole pixels rounded as the game rounds them
    (src/platform/sdl/window_layout.cpp): at sizes the picture does not
    divide, a centre read by fractions would be a pixel off."""
    width, height = round(width), round(height)
    if width * HEIGHT >= height * WIDTH:
        area_width, area_height = (height * WIDTH + HEIGHT // 2) // HEIGHT, height
    else:
        area_width, area_height = width, (width * HEIGHT + WIDTH // 2) // WIDTH
    return (width - area_width) // 2, (height - area_height) // 2, area_width, area_height


def game_pixels(shot, canvas):
    """The game's 640x480 picture read from a screenshot: the letterbox rule
    applied to the canvas's box, each game pixel read at its centre."""
    left, top, width, height = canvas
    x, y, area_width, area_height = letterbox(width, height)
    xs = np.floor(left + x + (np.arange(WIDTH) + 0.5) * area_width / WIDTH).astype(int)
    ys = np.floor(top + y + (np.arange(HEIGHT) + 0.5) * area_height / HEIGHT).astype(int)
    pixels = np.asarray(shot, dtype=np.int16)
    # Headless full screen may show less of the canvas than it has; what is
    # not shown reads as black.
    shown = np.zeros((max(pixels.shape[0], ys[-1] + 1), max(pixels.shape[1], xs[-1] + 1), 3), np.int16)
    shown[:pixels.shape[0], :pixels.shape[1]] = pixels
    return shown[np.ix_(ys, xs)]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        # A connection the browser opened ahead of time outlives the server's
        # stop: once stopped, it answers nothing, as a server gone would.
        if self.server.stopped:
            self.close_connection = True
            return
        super().do_GET()


def serve(folder):
    handler = functools.partial(QuietHandler, directory=str(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.stopped = False
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Fingers:
    """The fingers on the touch screen, each held on a button (named by its
    label) or any element (by a selector). Each change waits until the page
    shows the buttons under the fingers as held."""

    HELD = ("[...document.querySelectorAll('[data-button].held')]"
            ".map((button) => button.getAttribute('aria-label')).sort()")

    def __init__(self, browser):
        self.browser = browser
        self.on = {}
        self.targets = {}

    @staticmethod
    def selector(target):
        return target if target[0] in "#." else f'[aria-label="{target}"]'

    def settle(self, timeout=DEADLINE):
        """Waits for the page to show the fingers' buttons held; whether it did."""
        want = sorted(target for target in self.targets.values() if target[0] not in "#.")
        held = wait_until(lambda: self.browser.evaluate(self.HELD), lambda now: now == want, timeout)
        return held == want, f"the page shows {want} held ({held})"

    def place(self, finger, target):
        self.on[finger] = self.browser.centre(self.selector(target))
        self.targets[finger] = target
        self.browser.touch("touchStart", self.on)
        check(*self.settle())

    def slide(self, finger, target):
        """The finger slides over the screen onto `target`. This headless
        Chromium at times passes the page no touchmove at all once a stage
        runs (any listener added from outside sets it going again), so the
        page's answer to the slide is then judged with the touchmove made in
        the page itself, as the browser would have sent it; and said so."""
        start_x, start_y = self.on[finger]
        end_x, end_y = self.browser.centre(self.selector(target))
        for step in range(1, 9):
            self.on[finger] = (start_x + (end_x - start_x) * step / 8, start_y + (end_y - start_y) * step / 8)
            self.browser.touch("touchMove", self.on)
        self.targets[finger] = target
        if self.settle(SLIDE_DEADLINE)[0]:
            return
        print(f"note: the browser sent no touchmove in {SLIDE_DEADLINE} s: the slide is made in the page", flush=True)
        touches = ", ".join(f"new Touch({{ identifier: {other}, target: document.body, clientX: {x}, clientY: {y} }})"
                            for other, (x, y) in self.on.items())
        self.browser.evaluate(f"(() => {{ const touches = [{touches}];"
                              " document.body.dispatchEvent(new TouchEvent('touchmove', { touches, changedTouches:"
                              f" touches.filter((touch) => touch.identifier === {finger}),"
                              " targetTouches: touches, bubbles: true, cancelable: true })); })()")
        check(*self.settle())

    def lift_all(self, kind="touchEnd"):
        self.on, self.targets = {}, {}
        self.browser.touch(kind, {})
        check(*self.settle())

    def tap(self, target):
        """Down and up at once. The page keeps a press until the game takes
        it, so a tap shorter than a frame counts once; waiting in between for
        the page to show the button held would, on a busy machine, hold it
        past the title page's repeat and step twice."""
        self.browser.touch("touchStart", {0: self.browser.centre(self.selector(target))})
        self.lift_all()


class Session:
    """The page under test and what the steps share: the browser, the
    pictures kept so far and the stage's layout."""

    def __init__(self, browser, artifacts, page_folder, server):
        self.browser = browser
        self.artifacts = artifacts
        self.page_folder = page_folder
        self.server = server
        self.url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
        self.fingers = Fingers(browser)
        self.kept = 0
        self.stage1 = stage_grid("kStage1")

    def picture(self):
        """The game's picture now, with the screenshot it was read from."""
        shot = self.browser.screenshot()
        return game_pixels(shot, self.browser.canvas_box()), shot

    def keep(self, label, game, shot):
        self.kept += 1
        shot.save(self.artifacts / f"{self.kept:02d}-{label}.png")
        Image.fromarray(game.astype(np.uint8)).save(self.artifacts / f"{self.kept:02d}-{label}-game.png")

    def wait_for(self, label, predicate, timeout=DEADLINE):
        """The first picture for which `predicate` holds, or the last one at
        the deadline; kept under `label`."""
        game, shot = wait_until(self.picture, lambda taken: predicate(taken[0]), timeout, interval=0)
        self.keep(label, game, shot)
        return game

    def still(self, label, span, timeout=DEADLINE, same=np.array_equal):
        """A picture that stayed the same (by `same`) for `span` seconds of
        screenshots, or None if none did before the deadline."""
        deadline = time.monotonic() + timeout
        game, shot = self.picture()
        since = time.monotonic()
        while time.monotonic() < deadline:
            if time.monotonic() - since >= span:
                self.keep(label, game, shot)
                return game
            later, later_shot = self.picture()
            if not same(later, game):
                game, shot, since = later, later_shot, time.monotonic()
        self.keep(label, game, shot)
        return None


def white_pixels(game, top, bottom):
    return int((np.abs(game[top:bottom] - WHITE).max(axis=2) == 0).sum())


def title_band(game):
    return white_pixels(game, 50, 100)


def shows_title(game):
    """White text in the title band and no tiles in the top row."""
    off = cells_off(game, np.zeros_like(game))
    return title_band(game) > 500 and bool(off) and not any(row == 0 for row, _ in off)


def title_cursor(game):
    """The stage the title page's cursor ("←☆", drawn just right of each
    stage's name) points at, 0 to 2; None when it is not seen once."""
    marked = [white_pixels(game[:, 130 + 200 * stage:196 + 200 * stage], 120, 137) > 20 for stage in range(3)]
    return marked.index(True) if marked.count(True) == 1 else None


# The viewports the page must fit, as phones and tablets held either way.
PHONE = (390, 844)
VIEWPORTS = [PHONE, (844, 390), (768, 1024), (1024, 768)]
# The page's layout: the viewport, how far the document reaches, and the
# canvas's and each shown button's box.
LAYOUT = ("(() => { const box = (e) => { const r = e.getBoundingClientRect();"
          " return [r.left, r.top, r.width, r.height]; };"
          " return { viewport: [innerWidth, innerHeight],"
          " reach: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],"
          " canvas: box(Module.canvas), buttons: [...document.querySelectorAll('[data-button]')]"
          ".filter((b) => b.getClientRects().length).map((b) => [b.getAttribute('aria-label'), ...box(b)]) }; })()")
BUTTON_LABELS = {"Left", "Right", "Jump", "Title page"}
AUDIO_STATE = "Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state"


def picture_box(canvas):
    """The game's picture inside the canvas, by the letterbox rule."""
    left, top, width, height = canvas
    scale = min(width / WIDTH, height / HEIGHT)
    return left + (width - WIDTH * scale) / 2, top + (height - HEIGHT * scale) / 2, WIDTH * scale, HEIGHT * scale


def layout_faults(layout):
    """What is wrong with the touch layout: the picture not whole in the
    viewport or much smaller than would fit, the page reaching past the
    viewport (so it scrolls), a button missing, off screen or on the picture
    (in portrait the buttons go below it, in landscape beside it)."""
    view_width, view_height = layout["viewport"]
    x, y, width, height = picture_box(layout["canvas"])
    faults = []
    if x < -0.5 or y < -0.5 or x + width > view_width + 0.5 or y + height > view_height + 0.5:
        faults.append(f"picture {x:.0f},{y:.0f} {width:.0f}x{height:.0f} not whole")
    if width < 0.6 * min(view_width, view_height * WIDTH / HEIGHT):
        faults.append(f"picture only {width:.0f} wide")
    if layout["reach"][0] > view_width or layout["reach"][1] > view_height:
        faults.append(f"page reaches {layout['reach']}")
    if {button[0] for button in layout["buttons"]} != BUTTON_LABELS:
        faults.append(f"buttons shown: {[button[0] for button in layout['buttons']]}")
    for label, left, top, button_width, button_height in layout["buttons"]:
        if left < -0.5 or top < -0.5 or left + button_width > view_width + 0.5 or top + button_height > view_height + 0.5:
            faults.append(f"{label} off screen")
        if view_height >= view_width:
            clear = top >= y + height - 0.5
        else:
            clear = left + button_width <= x + 0.5 or left >= x + width - 0.5
        if not clear:
            faults.append(f"{label} at {left:.0f},{top:.0f} on the picture")
    return faults


# ----------------------------------------------------------------- the steps

def title_page(s):
    game = s.wait_for("title", lambda g: title_band(g) > 500, LOAD_DEADLINE)
    check(title_band(game) > 500,
          f"the title page draws white text in the title band ({title_band(game)} white pixels)")
    off = cells_off(game, np.zeros_like(game))
    check(off and not any(row == 0 for row, _ in off), "the title page shows no tiles in the top row")


def first_picture(s):
    # A measure, not a check: how soon the title page shows depends on the machine.
    shown = wait_until(lambda: s.browser.evaluate("Module.firstPictureMs"), lambda ms: ms is not None)
    visit = "its files from the service worker" if s.browser.evaluate("!!navigator.serviceWorker.controller") \
        else "a first visit"
    print(f"measure: the title page's first picture {shown:.0f} ms after navigation ({visit})", flush=True)


FULL_SCREEN_STATE = ("[document.fullscreenElement && document.fullscreenElement.id,"
                     " Module.canvas.width, Module.canvas.height, screen.width, screen.height]")


def full_screen(s):
    # F11 makes the canvas the full screen, drawn at the screen's size.
    # (Headless Chromium's full-screen view is shorter than its screen and
    # squeezes the canvas into it, so the picture is not read pixel for
    # pixel here.)
    def filled(state):
        return state[0] == "canvas" and state[1:3] == state[3:5]
    state = s.browser.hold_until("F11", lambda: s.browser.evaluate(FULL_SCREEN_STATE), filled)
    full = s.wait_for("full-screen", lambda g: title_band(g) > 500)
    check(filled(state) and title_band(full) > 500,
          f"F11 shows the picture full screen (canvas {state[1]}x{state[2]} on a "
          f"{state[3]}x{state[4]} screen, {title_band(full)} white pixels in the title band)")
    left = s.browser.hold_until("F11", lambda: s.browser.evaluate("!document.fullscreenElement"), bool)
    check(left, "F11 again leaves full screen")


def sound_plays(s):
    # The title music plays from the start, heard once the browser lets the
    # page's sound start (at the latest after the keys pressed so far): it is
    # decoded and mixed, not merely loaded.
    loudest = wait_until(s.browser.loudest_sample, lambda peak: peak > SOUND_FLOOR)
    check(loudest > SOUND_FLOOR, f"the title music plays (loudest sample {loudest})")


def stage_one_starts(s):
    with s.browser.holding("Space"):
        game = s.wait_for("stage1-start", lambda g: match_stage(g, s.stage1) is not None)
    check_stage_one(s, game, "Space")


def background(s):
    # In the background the game holds still in an event wait that hands the
    # page back to the browser.
    s.browser.evaluate("window.dispatchEvent(new FocusEvent('blur'))")
    still = s.still("background", STILL_SPAN)
    check(still is not None, f"in the background the game stands still (the same picture for {STILL_SPAN} s)")
    s.browser.evaluate("window.dispatchEvent(new FocusEvent('focus'))")
    game = s.wait_for("foreground", lambda g: not np.array_equal(g, still))
    check(not np.array_equal(game, still), "in the foreground again it runs on")


def walked_right(s, game):
    found, left = match_stage(game, s.stage1), player_left(game)
    return found is not None and found[0] == 0 and left is not None and left >= 5 * TILE


def scrolled(s, game):
    found = match_stage(game, s.stage1)
    return found is not None and found[0] > 0


# While scrolling the chick is held at x 288; back at the start it is far
# left of that, though already walking on.
def restarted(game):
    left = player_left(game)
    return left is not None and left < 4 * TILE


def check_stage_one(s, game, how):
    found = match_stage(game, s.stage1)
    check(found is not None and found[0] == 0,
          f"{how} starts stage 1: every tile where the layout puts it, unscrolled "
          f"(offset {found and found[0]}, cells off {found and sorted(found[1])})")
    left = player_left(game)
    check(left is not None and left < TILE and all(column <= 1 for _, column in found[1]),
          f"the player starts at the left edge (x {left}, cells off {sorted(found[1])})")


def check_walked_right(s, game, how):
    found = match_stage(game, s.stage1)
    check(walked_right(s, game), f"{how} moves the player right (to x {player_left(game)}, "
          f"cells off {found and sorted(found[1])})")


def run_scroll_and_die(s):
    with s.browser.holding("ArrowRight"):
        game = s.wait_for("right-held", lambda g: walked_right(s, g))
        check_walked_right(s, game, "holding Right")
        # The wall at column 10 stops a walk; jumping over it scrolls the stage.
        with s.browser.holding("Space"):
            game = s.wait_for("right-and-jump-held", lambda g: scrolled(s, g))
            found = match_stage(game, s.stage1)
            check(scrolled(s, game),
                  f"holding Right scrolls the stage, still drawn as laid out (offset {found and found[0]})")
            # Jumping on runs into the spikes: the death's wait must hand the
            # page back and the game go on from the start. (Blocks it broke
            # from below stay broken, so the layout as built no longer matches.)
            game = s.wait_for("after-a-death", restarted)
    check(restarted(game), f"after a death the game goes on from the start (chick at x {player_left(game)})")


def back_to_title(s):
    with s.browser.holding("Backspace"):
        game = s.wait_for("back-to-title", shows_title)
    check(shows_title(game), "Backspace returns to the title page")


# ------------------------------------------------------------ ghost and solver
# The ghost's script walks right from the start of stage 1 until the wall at
# column 10 stops it. Where its run ends (pyoko-sim --ghost ... --draws), it
# stays: the player's chick, standing at the start, leaves the stage
# unscrolled.
GHOST_SCRIPT = ROOT / "tests/data/ghost-walk.txt"
GHOST_PLACE = (288, 416)
# The alpha a ghost is drawn with, over the chick's own (src/platform/sdl/images.cpp).
GHOST_ALPHA = 128


def ghost_drawn(s, game, rows=None, place=GHOST_PLACE):
    """The stage (stage 1 unless `rows` are given) unscrolled, the player's
    chick at its start and the ghost half transparent at `place`, where its
    run ended, over what the stage has there."""
    background = stage_picture(rows or s.stage1, False)[:, :WIDTH]
    chick = np.asarray(Image.open(ASSETS / "player.png").convert("RGBA"), dtype=np.float64)
    alpha = chick[..., 3:] / 255 * GHOST_ALPHA / 255
    x, y = place
    box = background[y:y + TILE, x:x + TILE]
    ghost = np.rint(chick[..., :3] * alpha + box * (1 - alpha))
    ghost_off = int(np.abs(game[y:y + TILE, x:x + TILE] - ghost).max())
    covered = {(row, column) for row in range(y // TILE, (y + TILE - 1) // TILE + 1)
               for column in range(x // TILE, (x + TILE - 1) // TILE + 1)}
    off = cells_off(game, background, HUD_CELLS | covered)
    left = player_left(game)
    return ghost_off <= 3 and within_one_sprite(off) and left is not None and left < TILE, ghost_off, off


def choose_ghost(s, path):
    # Chosen as the page's Ghost… button would choose it, through its hidden
    # file input. The answer to an earlier choice is forgotten first, so that
    # the wait is for the answer to this one (the page reads the file later).
    s.browser.evaluate("Module.ghostState = null")
    driver = s.browser.driver
    root = driver.execute_cdp_cmd("DOM.getDocument", {})["root"]["nodeId"]
    node = driver.execute_cdp_cmd("DOM.querySelector", {"nodeId": root, "selector": "#ghost"})["nodeId"]
    # The browser reads the file by its absolute path: one relative to the
    # test's folder it may not be allowed to read.
    driver.execute_cdp_cmd("DOM.setFileInputFiles", {"nodeId": node, "files": [str(Path(path).resolve())]})
    return wait_until(lambda: s.browser.evaluate("Module.ghostState"),
                      lambda said: said is not None and said != "waiting")


def ghost_races(s):
    # What cannot be read (here a folder) is refused, and the page says why.
    folder = s.artifacts / "not-a-script"
    folder.mkdir(exist_ok=True)
    said = choose_ghost(s, folder)
    check(said is not None and said.startswith("Ghost not raced: not-a-script could not be read"),
          f"a choice the page cannot read is refused, with the reason ({said})")
    said = choose_ghost(s, GHOST_SCRIPT)
    check(said is not None and said.startswith("Ghost ready"), f"the page takes a ghost's script ({said})")
    with s.browser.holding("Space"):
        s.wait_for("ghost-stage1", lambda g: not shows_title(g))
    game = s.wait_for("ghost-raced", lambda g: ghost_drawn(s, g)[0])
    drawn, ghost_off, off = ghost_drawn(s, game)
    check(drawn, f"the ghost is drawn half transparent at {GHOST_PLACE} where its script ended, the "
          f"player's chick at the start (ghost pixels off by {ghost_off}, other cells off {sorted(off)})")
    back_to_title(s)
    # A script that starts no run leaves no ghost, whatever was raced before.
    empty = s.artifacts / "no-run.txt"
    empty.write_text("# no run\n")
    said = choose_ghost(s, empty)
    check(said is not None and "starts no run" in said, f"a script that starts no run is refused ({said})")
    # The same file chosen again is a choice of its own (it may have changed).
    said = choose_ghost(s, empty)
    check(said is not None and "starts no run" in said, f"the same file chosen again is read again ({said})")
    with s.browser.holding("Space"):
        game = s.wait_for("no-ghost-stage1", lambda g: match_stage(g, s.stage1) is not None)
    check_stage_one(s, game, "Space, with the ghost dropped,")
    back_to_title(s)


# A search in the page takes long on a busy machine: the worker compiles the
# solver, then plays thousands of frames a frame.
SOLVE_DEADLINE = 600
SOLVER_FILES = {"pyoko-solve.js", "pyoko-solve.wasm", "solver-worker.js"}
SOLVER_STATE = ("(() => { const solver = Module.solver; return { ended: solver.ended, status: solver.status,"
                " lines: solver.lines.slice(), errors: solver.errors.slice(-5) }; })()")


def solve_in_page(s, words, timeout=SOLVE_DEADLINE):
    started = s.browser.evaluate(f"Module.solver.start({json.dumps(words)})")
    state = wait_until(lambda: s.browser.evaluate(SOLVER_STATE), lambda now: now["ended"], timeout, interval=0.5)
    return started, state


def solver_clears(s):
    link = (ROOT / "tests/data/warp-run.link").read_text(encoding="utf-8").strip()
    started, state = solve_in_page(s, ["--stage-link", link, "--beam", "2000", "--max-memory", "224"])
    cleared = [line for line in state["lines"] if re.match(r"pyoko-solve: stage 1 cleared in \d+ play frames", line)]
    check(started and state["ended"] and state["status"] == 0 and cleared,
          f"pyoko-solve in a web worker clears a small stage given as a link ({state})")


def solver_budget(s):
    # Every state kept: the search outgrows its bound within a few frames
    # and must narrow itself, and say so, rather than run out of heap.
    started, state = solve_in_page(s, ["--stage", "1", "--beam", "0", "--max-memory", "128",
                                       "--max-frames", "80"])
    said = [line for line in state["lines"] if line.startswith("memory: to stay within 128 MiB")]
    check(started and state["ended"] and state["status"] in (0, 1) and said and "narrowed the beam" in said[0],
          f"a search whose memory runs out says so and narrows itself ({state})")
    # One at a time, and one can be stopped.
    started, state = s.browser.evaluate("Module.solver.start(['--stage', '2'])"), None
    again = s.browser.evaluate("Module.solver.start(['--stage', '3'])")
    s.browser.evaluate("Module.solver.stop()")
    state = s.browser.evaluate(SOLVER_STATE)
    check(started and not again and state["ended"] and state["status"] == -1,
          f"a second search waits for the first, and a stopped one ends with status -1 ({state})")


# The standard mapping's south button, Back and d-pad right.
PAD_SOUTH, PAD_BACK, PAD_RIGHT = 0, 8, 15


def gamepad(s):
    s.browser.connect_pad()
    with s.browser.pressing_pad(PAD_SOUTH):
        game = s.wait_for("pad-stage1", lambda g: match_stage(g, s.stage1) is not None)
    check_stage_one(s, game, "the south button of a pad connected after the page loaded")
    with s.browser.pressing_pad(PAD_RIGHT):
        game = s.wait_for("pad-right", lambda g: walked_right(s, g))
    check_walked_right(s, game, "the pad's d-pad held right")
    with s.browser.pressing_pad(PAD_BACK):
        game = s.wait_for("pad-back-to-title", shows_title)
    check(shows_title(game), "the pad's Back returns to the title page")


STAGE_NOTE = "document.getElementById('stage-note').textContent"
SHARED_LINK = "document.getElementById('share-link').value"


def reopen(s, address, note_says):
    """Opens the page at `address`, which may differ from the page's only
    after its '#', and waits for the new page's note to say `note_says`."""
    s.browser.evaluate("window.testOldPage = true")
    s.browser.open(address)
    note = wait_until(lambda: s.browser.evaluate(f"window.testOldPage ? '' : {STAGE_NOTE}"),
                      lambda text: note_says in text, LOAD_DEADLINE)
    check(note_says in note, f"opened at {address[:90]}…, the page's note says '{note_says}' ({note})")


def open_link(s, address, note_says, label):
    """Opens the page at `address`, and waits for its note and its title page."""
    reopen(s, address, note_says)
    game = s.wait_for(label, shows_title, LOAD_DEADLINE)
    check(shows_title(game), "the page shows the title page")


def play_stage_one(s, rows, how, label):
    with s.browser.holding("Space"):
        game = s.wait_for(label, lambda g: (found := match_stage(g, rows)) is not None and found[0] == 0)
    found = match_stage(game, rows)
    check(found is not None and found[0] == 0,
          f"{how}: stage 1 shows every tile where the link's layout puts it "
          f"(offset {found and found[0]}, cells off {found and sorted(found[1])})")
    with s.browser.holding("Backspace"):
        game = s.wait_for(label + "-back", shows_title)
    check(shows_title(game), "Backspace returns to the title page")


def shared_stage(s):
    # Stage 1 with a row of blocks mid-air on its first screen.
    rows = list(s.stage1)
    rows[4] = rows[4][:4] + "######" + rows[4][10:]
    check(rows[4] != s.stage1[4], "the shared stage differs from the built-in stage 1 on its first screen")
    s.shared_rows = rows
    s.shared_text = link_text(rows, b"Pyoko stage: from the browser test\n")
    open_link(s, f"{s.url}#stage={s.shared_text}", "shared stage", "shared-title")
    play_stage_one(s, rows, "a link with a stage", "shared-stage1")


def broken_link(s):
    open_link(s, f"{s.url}#stage={s.shared_text[:-4]}", "cannot be read", "broken-title")
    play_stage_one(s, s.stage1, "a link whose stage is cut short plays the built-in stages", "broken-stage1")


EDITOR_BOX_PROBE = (340, 560)  # (y, x) inside the editor's boxes, clear of their text and buttons
EDITOR_BOX = np.array([40, 40, 52])


def editor_box_up(game):
    return bool((game[EDITOR_BOX_PROBE] == EDITOR_BOX).all())


def edit_share_and_keep(s):
    open_link(s, f"{s.url}#stage={s.shared_text}", "shared stage", "before-editing")
    s.browser.evaluate("window.testOldPage = true")
    s.browser.click_at(*s.browser.centre("#make-stage"))
    note = wait_until(lambda: s.browser.evaluate(f"window.testOldPage ? '' : {STAGE_NOTE}"),
                      lambda text: "Making a stage" in text, LOAD_DEADLINE)
    check("Making a stage" in note, f"the page's Make a stage button opens the stage maker ({note})")
    rows = s.shared_rows
    game = s.wait_for("editor", lambda g: not editor_cells_off(g, rows), LOAD_DEADLINE)
    check(not editor_cells_off(game, rows),
          f"the editor shows the shared stage where its layout puts it (cells off {editor_cells_off(game, rows)})")
    # The palette's third tile, the spike, then an empty cell of the view.
    row, column = 8, 10
    check(rows[row][column] == ".", f"cell {row},{column} of the stage is empty")
    s.browser.click_picture(16 * TILE + 2 * TILE + TILE // 2, TILE // 2)
    s.browser.click_picture(column * TILE + TILE // 2, row * TILE + TILE // 2)
    painted = list(rows)
    painted[row] = rows[row][:column] + "^" + rows[row][column + 1:]
    game = s.wait_for("editor-painted", lambda g: not editor_cells_off(g, painted))
    check(not editor_cells_off(game, painted),
          f"a click on the palette's spike and one on the stage paint a spike there, the rest as it was "
          f"(cells off {editor_cells_off(game, painted)})")
    # The panel's share button, the palette's last place.
    s.browser.click_picture(16 * TILE + 3 * TILE + TILE // 2, 3 * TILE + TILE // 2)
    link = wait_until(lambda: s.browser.evaluate(SHARED_LINK), bool)
    check(link.startswith(f"{s.url}#stage="), f"the share gives the page's own address with #stage= ({link[:90]}…)")
    check(stage_of_link(link.split("#stage=", 1)[1]) == painted, "the shared link's stage is the stage as painted")
    state = wait_until(lambda: s.browser.evaluate("document.getElementById('share-state').textContent"),
                       lambda text: text and "…" not in text)
    print(f"note: the clipboard's answer: {state}", flush=True)
    game = s.wait_for("editor-sharing", editor_box_up)
    check(editor_box_up(game), "the editor shows the link in a box too")
    # Kept in the browser: Escape reads the box, Ctrl+S saves (the stage
    # has its title from the link, so none is asked for).
    s.browser.press_keys(Keys.ESCAPE)
    s.wait_for("editor-box-read", lambda g: not editor_box_up(g))
    s.browser.press_keys(Keys.CONTROL, "s")
    kept = wait_until(lambda: s.browser.evaluate("!document.getElementById('download-stage').hidden"), bool)
    check(kept, "Ctrl+S keeps the stage in the browser: the page offers it for download")
    reopen(s, f"{s.url}#edit", "Making a stage")
    game = s.wait_for("kept-editor", lambda g: not editor_cells_off(g, painted), LOAD_DEADLINE)
    check(not editor_cells_off(game, painted),
          f"opened again at #edit, the editor shows the kept stage as painted (cells off {editor_cells_off(game, painted)})")
    s.painted_link = link
    s.painted_rows = painted


def shared_link_opens(s):
    open_link(s, s.painted_link, "shared stage", "painted-title")
    play_stage_one(s, s.painted_rows, "the link the editor shared", "painted-stage1")


# Stage 1 with its first ledge drawn on to a wall: the ghost's walk
# (tests/data/ghost-walk.txt) ends against it, where
# `pyoko-sim --stage-link 1=TEXT --ghost tests/data/ghost-walk.txt --draws`
# draws it, far from where it ends on the built-in stage 1 (GHOST_PLACE).
SHARED_GHOST_PLACE = (350, 352)


def recording_of_walk(s, name, text, sha256):
    """The ghost's walk as a recording made on the stage of link `text`
    writes it (the header of script/recorded_stages.h), that stage named by
    `sha256`."""
    path = s.artifacts / name
    path.write_text(f"# pyoko 1.0.0, clock start 10000000; replay with pyoko-sim --clock-start 10000000 "
                    f"--stage-link 1={text} FILE\n# stage 1: sha256 {sha256}, link {text}\n"
                    + GHOST_SCRIPT.read_text(encoding="utf-8"), encoding="utf-8")
    return path


def ghost_on_shared_stage(s):
    rows = list(s.stage1)
    rows[10] = rows[10][:6] + "###" + rows[10][9:]
    rows[9] = rows[9][:8] + "#" + rows[9][9:]
    text = link_text(rows, b"Pyoko stage: a ghost's stage\n")
    open_link(s, f"{s.url}#stage={text}", "shared stage", "ghost-shared-title")
    # A recording of another stage is refused, whatever its header calls it.
    said = choose_ghost(s, recording_of_walk(s, "other-stage-walk.txt", text, "0" * 64))
    check(said is not None and "is not the stage 1 it was recorded with" in said,
          f"on a shared stage the page refuses a recording made on another stage ({said})")
    sha256 = hashlib.sha256(text.encode()).hexdigest()
    said = choose_ghost(s, recording_of_walk(s, "shared-stage-walk.txt", text, sha256))
    check(said is not None and said.startswith("Ghost ready"),
          f"on a shared stage the page takes a recording made with its link ({said})")
    with s.browser.holding("Space"):
        s.wait_for("shared-ghost-stage1", lambda g: not shows_title(g))
    game = s.wait_for("shared-ghost-raced", lambda g: ghost_drawn(s, g, rows, SHARED_GHOST_PLACE)[0])
    drawn, ghost_off, off = ghost_drawn(s, game, rows, SHARED_GHOST_PLACE)
    check(drawn, f"the ghost races on the shared stage: drawn half transparent at {SHARED_GHOST_PLACE}, where "
          f"its walk ends on that stage, the player's chick at the start (ghost pixels off by {ghost_off}, "
          f"other cells off {sorted(off)})")
    back_to_title(s)


# What the game's picture says in words: the page mirrors the lines of text
# of the picture it shows (src/platform/web/text_mirror.cpp).
SHOWN_TEXT = "Module.shownText || []"


def text_shown(s, pattern, timeout=DEADLINE):
    """The match of `pattern` in the text the picture shows, its lines in the
    order drawn joined by spaces (the editor breaks a long answer between
    words), once there is one, or None at the deadline; with the lines
    shown last."""
    lines = wait_until(lambda: s.browser.evaluate(SHOWN_TEXT), lambda now: re.search(pattern, " ".join(now)),
                       timeout)
    return re.search(pattern, " ".join(lines)), lines


def floor_stage(floor_columns, spike_column=None):
    """An empty stage with a floor from the left, and a spike on it to jump."""
    rows = ["." * 140] * 14 + ["#" * floor_columns + "." * (140 - floor_columns)]
    if spike_column is not None:
        rows[13] = rows[13][:spike_column] + "^" + rows[13][spike_column + 1:]
    return rows


def open_editor_on(s, rows, label):
    reopen(s, f"{s.url}#edit&stage={link_text(rows)}", "Making a stage")
    game = s.wait_for(label, lambda g: not editor_cells_off(g, rows), LOAD_DEADLINE)
    check(not editor_cells_off(game, rows),
          f"the editor shows the stage of the link (cells off {editor_cells_off(game, rows)})")


# A clear ends with the chick at the goal (x 4448), the stage scrolled to
# hold it at x 288, past the stage's right end.
GOAL_X, HELD_X = 4448, 288
GOAL_SCROLL = GOAL_X - HELD_X
DEMO_DEADLINE = 300


def at_goal(game, rows):
    """The chick at the goal, the stage scrolled there: the floor's rows as
    the stage has them at that scroll (the rows above carry the clear's
    message), but for the chick's cells."""
    picture = np.zeros((HEIGHT, GOAL_SCROLL + WIDTH, 3), dtype=np.int16)
    stage = stage_picture(rows, False)
    picture[:, :stage.shape[1]] = stage
    above = {(row, column) for row in range(13) for column in range(WIDTH // TILE)}
    chick = {(13, HELD_X // TILE), (13, HELD_X // TILE + 1)}
    off = cells_off(game, picture[:, GOAL_SCROLL:], above)
    left = player_left(game)
    return off <= chick and left is not None and HELD_X <= left < HELD_X + TILE


def clear_check(s):
    # The editor's C runs pyoko-solve in the page's worker through the
    # game's platform; its progress, then its answer, shows over the stage.
    rows = floor_stage(140, spike_column=8)
    open_editor_on(s, rows, "check-editor")
    s.browser.press_keys("c")
    progress, lines = text_shown(s, r"確認中: \d+フレーム")
    check(progress is not None, f"C starts the clear check: its progress shows ({lines})")
    answer, lines = text_shown(s, r"いちばん速いクリア: (\d+)フレーム() \((\d+\.\d{3})秒\)", SOLVE_DEADLINE)
    check(answer is not None, f"the clear check answers with the fastest clear found ({lines})")
    frames, seconds = int(answer[1]), answer[3]
    check(abs(frames / 60 - float(seconds)) < 0.1,
          f"a clear in {frames} play frames, {seconds} s on the stage clock")
    # D watches it: the game plays the clear's keys, to the goal.
    s.browser.press_keys("d")
    demo, lines = text_shown(s, r"デモ: 見つけたクリア")
    check(demo is not None, f"D plays the clear found, marked as a demo ({lines})")
    game = s.wait_for("check-demo-goal", lambda g: at_goal(g, rows), DEMO_DEADLINE)
    check(at_goal(game, rows), f"the demo reaches the goal (chick at x {player_left(game)})")
    note, lines = text_shown(s, r"デモ: クリア！(\d+\.\d{3})秒 死亡(\d+)回", DEMO_DEADLINE)
    check(note is not None and note[1] == seconds,
          f"back in the editor, the demo's clear took the check's {seconds} s ({lines})")
    # Ctrl+S keeps the proof beside the stage: the comment line with the
    # frames in the stage, the clearing script as a file of its own, both
    # offered for download. A stage without a title asks for one first;
    # Enter past both fields saves without (Escape would call the save off).
    s.browser.press_keys(Keys.CONTROL, "s")
    asked, lines = text_shown(s, r"ステージの名前と作者")
    check(asked is not None, f"the first save of a stage without a title offers to name it ({lines})")
    s.browser.press_keys(Keys.ENTER)
    s.browser.press_keys(Keys.ENTER)
    offered = wait_until(lambda: s.browser.evaluate(
        "!document.getElementById('download-stage').hidden && !document.getElementById('download-clear').hidden"), bool)
    check(offered, "after the check, Ctrl+S offers the stage and its clear for download")
    stage_text = s.browser.evaluate("localStorage.getItem('pyoko-kept:pyoko-stage.txt')") or ""
    script = s.browser.evaluate("localStorage.getItem('pyoko-kept:pyoko-stage.clear.txt')") or ""
    proof = f";clear check: cleared in {frames} play frames"
    check(proof in stage_text and "pyoko-stage.clear.txt" in stage_text,
          f"the kept stage carries the proof's line ({proof} ...; replay names pyoko-stage.clear.txt)")
    check(len(script.splitlines()) > 1, f"the kept clear is a script ({len(script.splitlines())} lines)")


def pit_marked(game, column):
    """The column's outline drawn in the check's red down the view (below
    the answer, above where the editor's notes show)."""
    red = np.array([255, 90, 90])
    x = column * TILE
    edges = game[2 * TILE:13 * TILE, [x, x + TILE - 1]]
    return bool((np.abs(edges - red).max(axis=2) <= 2).all())


def clear_check_impossible(s):
    # A floor four blocks long, then nothing: no clear, said honestly, with
    # the furthest column the chick reached marked on the stage.
    rows = floor_stage(4)
    open_editor_on(s, rows, "pit-editor")
    s.browser.press_keys("c")
    started, lines = text_shown(s, r"確認中: |クリアできないステージです|以内のクリアは")
    check(started is not None, f"C starts the clear check ({lines})")
    # Proven, or only not found within the frames or the time the check had:
    # either way the column the chick reached is said.
    answer, lines = text_shown(s, r"(クリアできないステージです|以内のクリアはありません|以内のクリアは見つかりませんでした)"
                                  r".*ひよこが届いたのは列(\d+)まで", SOLVE_DEADLINE)
    check(answer is not None, f"the clear check says a stage with a pit cannot be cleared ({lines})")
    column = int(answer[2])
    check(4 <= column < VIEW_COLUMNS, f"the furthest column ({column}) is past the floor and in the view")
    game = s.wait_for("pit-marked", lambda g: pit_marked(g, column))
    check(pit_marked(game, column), f"the furthest column, {column}, is marked on the stage in red")


def phone_page(s):
    s.browser.emulate(*PHONE)
    s.browser.open(s.url)
    game = s.wait_for("phone-title", shows_title, LOAD_DEADLINE)
    check(shows_title(game), f"on a {PHONE[0]}x{PHONE[1]} touch screen the page shows the title page")
    first_picture(s)
    layout = s.browser.evaluate(LAYOUT)
    check(not layout["buttons"], f"before a touch no on-screen buttons show ({layout['buttons']})")
    # This headless browser lets a page's sound start unasked; a browser on a
    # phone holds it until the player acts, as it is held here. The page
    # opens its sound only once its first picture is up.
    wait_until(lambda: s.browser.evaluate(AUDIO_STATE), bool)
    state = s.browser.evaluate(f"Module.SDL2.audioContext.suspend().then(() => {AUDIO_STATE})")
    check(state == "suspended", f"the page's sound is held, as a phone's browser holds it before a touch ({state})")


def controls_after_touch(s):
    s.fingers.tap("#canvas")
    layout = wait_until(lambda: s.browser.evaluate(LAYOUT), lambda shown: not layout_faults(shown))
    check(not layout_faults(layout), f"a touch shows the buttons, below the picture ({layout_faults(layout)})")
    state = wait_until(lambda: s.browser.evaluate(AUDIO_STATE), lambda now: now == "running")
    check(state == "running", f"the first touch starts the sound (its state: {state})")
    full = wait_until(lambda: s.browser.evaluate("!!document.fullscreenElement"), bool)
    check(full, "the first touch asks for the full screen")
    game = s.wait_for("touch-shown", shows_title)
    check(shows_title(game) and title_cursor(game) == 0,
          f"a touch off the buttons presses none (the title page, cursor at {title_cursor(game)})")


def picture_whole(s):
    for width, height in VIEWPORTS + [PHONE]:
        s.browser.emulate(width, height)
        game = s.wait_for(f"{width}x{height}",
                          lambda g: shows_title(g) and not layout_faults(s.browser.evaluate(LAYOUT)))
        faults = layout_faults(s.browser.evaluate(LAYOUT))
        check(shows_title(game) and not faults,
              f"at {width}x{height} the picture is whole, 4:3, clear of the buttons ({faults})")


def choose_by_touch(s):
    def same_cursor(game, before):
        return title_cursor(game) == title_cursor(before)

    s.fingers.place(0, "Right")
    game = s.wait_for("right-touched", lambda g: title_cursor(g) == 1)
    s.fingers.lift_all("touchCancel")
    check(title_cursor(game) == 1, "a finger on Right moves the title page's cursor to stage 2")
    # Held, the cursor would step on every 0.3 s.
    game = s.still("touch-cancelled", STILL_SPAN, same=same_cursor)
    check(game is not None and title_cursor(game) is not None,
          f"a cancelled touch lets go of Right: the cursor stays for {STILL_SPAN} s")
    deadline = time.monotonic() + DEADLINE
    while title_cursor(game) != 0 and time.monotonic() < deadline:
        goal = (title_cursor(game) - 1) % 3
        s.fingers.tap("Left")
        game = s.wait_for("left-tapped", lambda g, goal=goal: title_cursor(g) == goal)
        check(title_cursor(game) == goal, f"a tap on Left moves the cursor one stage left, to stage {goal + 1}")
        game = s.still("left-lifted", STILL_SPAN, same=same_cursor)
        check(game is not None and title_cursor(game) == goal,
              f"a lifted finger lets go of Left: the cursor stays for {STILL_SPAN} s")


def touch_play(s):
    s.fingers.tap("Jump")
    game = s.wait_for("touch-stage1", lambda g: match_stage(g, s.stage1) is not None)
    check_stage_one(s, game, "a tap on Jump")
    s.fingers.place(0, "Left")
    s.fingers.slide(0, "Right")
    game = s.wait_for("touch-slid-right", lambda g: walked_right(s, g))
    check_walked_right(s, game, "a finger slid from Left onto Right")
    # Put down afresh: the browser may still hold the slide's touchmoves.
    s.fingers.lift_all()
    s.fingers.place(0, "Right")
    s.fingers.place(1, "Jump")
    game = s.wait_for("touch-right-and-jump", lambda g: scrolled(s, g))
    found = match_stage(game, s.stage1)
    check(scrolled(s, game), f"a second finger on Jump, the first still on Right, jumps the wall: "
          f"the stage scrolls (offset {found and found[0]})")
    game = s.wait_for("touch-after-a-death", restarted)
    check(restarted(game), f"after a death the game goes on from the start (chick at x {player_left(game)})")
    s.fingers.lift_all()
    s.fingers.tap("Title page")
    game = s.wait_for("touch-back-to-title", shows_title)
    check(shows_title(game), "a tap on Title returns to the title page")


NOTE_BOX = ("(() => { const r = document.getElementById('stage-note').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()")


def phone_shared_note(s):
    # Opened with a shared stage, the page notes it under the buttons; a
    # browser that keeps the page out of full screen (as many phones' do)
    # shows that row too, and the picture and buttons must still fit.
    open_link(s, f"{s.url}#stage={s.shared_text}", "shared stage", "phone-shared-title")
    s.fingers.tap("#canvas")
    wait_until(lambda: s.browser.evaluate(LAYOUT), lambda shown: bool(shown["buttons"]))
    s.browser.evaluate("document.fullscreenElement && document.exitFullscreen()")
    left = wait_until(lambda: s.browser.evaluate("!document.fullscreenElement"), bool)
    check(left, "out of full screen again, as a phone's browser may keep the page")
    for width, height in [PHONE, PHONE[::-1]]:
        s.browser.emulate(width, height)

        def fits(game):
            layout = s.browser.evaluate(LAYOUT)
            _, y, _, note_height = s.browser.evaluate(NOTE_BOX)
            _, picture_top, _, picture_height = picture_box(layout["canvas"])
            # Below the picture and every button, and on screen.
            above = max([picture_top + picture_height] + [top + size for _, _, top, _, size in layout["buttons"]])
            return shows_title(game) and not layout_faults(layout) and note_height > 0 and \
                y >= above - 0.5 and y + note_height <= layout["viewport"][1] + 0.5
        game = s.wait_for(f"shared-{width}x{height}", fits)
        layout = s.browser.evaluate(LAYOUT)
        note = s.browser.evaluate(NOTE_BOX)
        check(fits(game), f"at {width}x{height} with the shared-stage note shown, the picture is whole, 4:3 and "
              f"clear of the buttons, the note on screen below them ({layout_faults(layout)}, note at {note}, "
              f"picture at {picture_box(layout['canvas'])}, buttons {layout['buttons']})")


# Every file the service worker keeps, by name, once it is active.
KEPT_FILES = ("navigator.serviceWorker.ready.then(() => caches.keys())"
              ".then((names) => Promise.all(names.map((name) => caches.open(name).then((cache) => cache.keys()))))"
              ".then((lists) => lists.flat().map((request) => new URL(request.url).pathname.slice(1)))")
# What a page that can only reach the server gets when it asks for a file the
# worker does not keep.
SERVER_ANSWER = "fetch('versions.txt', { cache: 'no-store' }).then((answer) => answer.status, () => 'none')"


def offline(s):
    wanted = {path.name for path in s.page_folder.iterdir()} - {"service-worker.js", "versions.txt", "FONT-LICENSE.txt"}
    kept = set(wait_until(lambda: s.browser.evaluate(KEPT_FILES), lambda names: wanted <= set(names)))
    check(wanted <= kept, f"the service worker keeps the page's files (missing: {sorted(wanted - kept)})")
    s.server.stopped = True
    s.server.shutdown()
    s.server.server_close()
    answer = s.browser.evaluate(SERVER_ANSWER)
    check(answer == "none", f"the server has stopped (it answers {answer})")
    s.browser.open(s.url)
    game = s.wait_for("offline-title", shows_title, LOAD_DEADLINE)
    check(shows_title(game), "with the server stopped the page opens again and shows the title page")
    s.fingers.tap("#canvas")
    wait_until(lambda: s.browser.evaluate(LAYOUT), lambda shown: not layout_faults(shown))
    s.fingers.tap("Jump")
    game = s.wait_for("offline-stage1", lambda g: match_stage(g, s.stage1) is not None)
    check_stage_one(s, game, "offline, a tap on Jump")


def nothing_thrown(s):
    errors = [line for line in s.browser.console_lines()
              if any(word in line.lower() for word in ("abort", "exception", "uncaught"))]
    check(not errors, f"the page logged no abort or exception ({errors[:3]})")


def page_weight(s):
    # The solver's worker is fetched only when a search is asked for, so it
    # is weighed apart.
    files = [path for path in sorted(s.page_folder.rglob("*")) if path.is_file()]
    sizes = {str(path.relative_to(s.page_folder)): path.stat().st_size
             for path in files if path.name not in SOLVER_FILES}
    total = sum(sizes.values())
    listing = ", ".join(f"{name} {size}" for name, size in sizes.items())
    check(total <= PAGE_LIMIT, f"the page weighs at most {PAGE_LIMIT} bytes ({total}: {listing})")
    solver = {path.name: path.stat().st_size for path in files if path.name in SOLVER_FILES}
    check(set(solver) == SOLVER_FILES, f"the page has the solver's worker ({sorted(solver)})")
    print(f"measure: the solver's worker weighs {sum(solver.values())} bytes "
          f"({', '.join(f'{name} {size}' for name, size in solver.items())})", flush=True)


# ----------------------------------------------------- the stage exchange

# A stage cleared by holding Right: a floor all the way to the goal line.
WALK_ROWS = ["#" * 140] + ["." * 140] * 13 + ["#" * 140]
# Its clear as pyoko-sim plays it from the title page: Jump starts stage 1.
WALK_CLEAR = "1 J\n25 -\n3000 R\n"
EXCHANGE_MESSAGE = "document.getElementById('exchange-message').textContent"
BOARD_TIMES = "[...document.querySelectorAll('#exchange-board tr')].map((row) => row.cells[0].textContent)"


class Exchange:
    """pyoko-exchange on a free port with a fresh SQLite file, serving the
    built page too."""

    def __init__(self, program, page_folder, folder):
        self.log_path = folder / "exchange.log"
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(
            [str(program), "--listen", "127.0.0.1:0", "--db", str(folder / "exchange.sqlite"),
             "--page", str(page_folder), "--key-rate", "0", "--address-rate", "0"],
            stdout=subprocess.DEVNULL, stderr=self.log)
        address = wait_until(self.listening, bool)
        check(address, f"pyoko-exchange listens ({self.log_path.read_text()})")
        self.url = "http://" + address

    def listening(self):
        if self.process.poll() is not None:
            raise Failure(f"pyoko-exchange ended at start: {self.log_path.read_text()}")
        for line in self.log_path.read_text().splitlines():
            if "listening on http://" in line:
                return line.split("http://", 1)[1].rstrip("/")
        return ""

    def call(self, method, path, body, key):
        request = urllib.request.Request(self.url + path, data=json.dumps(body).encode(), method=method,
                                         headers={"Authorization": "Bearer " + key,
                                                  "Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=DEADLINE) as answer:
                return answer.status, json.loads(answer.read())
        except urllib.error.HTTPError as refused:
            return refused.code, json.loads(refused.read() or b"{}")

    def stop(self):
        self.process.terminate()
        self.process.wait(DEADLINE)
        self.log.close()


def publish_from_maker(s, exchange):
    """The stage maker's Publish sends the stage kept in the browser and its
    clear check's clear, which names that file by its SHA-256."""
    rows = list(WALK_ROWS)
    rows[5] = "." * 30 + "#" + "." * 109
    stage = ";Pyoko stage: published from the page\n" + "\n".join(rows) + "\n"
    digest = hashlib.sha256(stage.encode()).hexdigest()
    clear = ("# pyoko-solve: stage 1\n# stage 1: sha256 %s, file pyoko-stage.txt\n" % digest) + WALK_CLEAR
    s.browser.evaluate(f"localStorage.setItem('pyoko-kept:pyoko-stage.txt', {json.dumps(stage)}),"
                       f"localStorage.setItem('pyoko-kept:pyoko-stage.clear.txt', {json.dumps(clear)})")
    reopen(s, f"{exchange.url}/index.html#edit", "Making a stage")
    shown = wait_until(lambda: s.browser.evaluate("!document.getElementById('exchange-publish').hidden"), bool)
    check(shown, "the stage maker offers Publish once a stage and its clear are kept")
    s.browser.evaluate("document.getElementById('exchange-publish-name').value = 'From the maker'")
    s.browser.evaluate("document.getElementById('exchange-publish').click()")
    said = wait_until(lambda: s.browser.evaluate("document.getElementById('share-state').textContent"),
                      lambda text: text.startswith(("Published", "Not published", "Already")))
    check(said.startswith("Published as "), f"Publish sends the kept stage with its clear ({said})")
    stage_id = said.rsplit(" ", 1)[1]
    with urllib.request.urlopen(f"{exchange.url}/api/stages/{stage_id}", timeout=DEADLINE) as answer:
        published = json.loads(answer.read())
    check(published["name"] == "From the maker" and published.get("file") == stage,
          f"the exchange keeps it under its name, as the file kept ({published.get('name')})")


def exchange_loop(s):
    """Lists an exchange's stages, plays one, submits the run just played,
    sees its verified time on the board and races the record."""
    check(s.exchange_program.is_file(), f"pyoko-exchange is built, at {s.exchange_program} (give --exchange PROGRAM)")
    folder = Path(tempfile.mkdtemp(prefix="pyoko-exchange-web-"))
    exchange = Exchange(s.exchange_program, s.page_folder, folder)
    try:
        link = link_text(WALK_ROWS, b"Pyoko stage: walk to the goal\n")
        status, body = exchange.call("POST", "/api/stages", {"stage": link, "name": "Walk to the goal",
                                                             "recording": WALK_CLEAR}, "browser-test-author-" + "a" * 32)
        check(status == 201, f"the test's stage is published ({status} {body})")
        stage_id = body["id"]
        names = "[...document.querySelectorAll('#exchange-stages a')].map((name) => name.textContent)"

        # Listed from a page served elsewhere, which names the exchange.
        s.browser.open(f"{s.url}?exchange={exchange.url}")
        s.wait_for("exchange-elsewhere-title", shows_title, LOAD_DEADLINE)
        s.browser.evaluate("document.getElementById('exchange-open').click()")
        listed = wait_until(lambda: s.browser.evaluate(names), lambda shown: "Walk to the goal" in shown)
        said = s.browser.evaluate(EXCHANGE_MESSAGE)
        check("Walk to the goal" in listed, f"a page from elsewhere lists the exchange it names ({listed}, {said})")

        # From the exchange's own page: the list, the stage's page, Play.
        s.browser.open(f"{exchange.url}/index.html")
        s.wait_for("exchange-title", shows_title, LOAD_DEADLINE)
        s.browser.evaluate("document.getElementById('exchange-open').click()")
        listed = wait_until(lambda: s.browser.evaluate(names), lambda shown: "Walk to the goal" in shown)
        check("Walk to the goal" in listed, f"the page lists the exchange it came from ({listed})")
        s.browser.evaluate("document.querySelector('#exchange-stages a').click()")
        facts = wait_until(lambda: s.browser.evaluate("document.getElementById('exchange-stage-facts').textContent"),
                           lambda text: "1 clears" in text)
        check("1 clears" in facts, f"the stage's page: its author's clear counted ({facts})")
        board = wait_until(lambda: s.browser.evaluate(BOARD_TIMES), lambda times: len(times) == 1)
        check(len(board) == 1, f"the board holds the author's clear ({board})")
        s.browser.evaluate("window.testOldPage = true")
        s.browser.evaluate("document.getElementById('exchange-play').click()")
        here = wait_until(lambda: s.browser.evaluate("window.testOldPage ? '' : location.hash"),
                          lambda hash: f"exchange-stage={stage_id}" in hash, LOAD_DEADLINE)
        check(f"exchange-stage={stage_id}" in here, f"Play opens the stage in the page ({here})")
        s.wait_for("exchange-stage-title", shows_title, LOAD_DEADLINE)

        # Played: Space starts it, Right walks to the flag, and after the
        # clear the title page is back.
        s.browser.hold_until("Space", s.picture, lambda taken: not shows_title(taken[0]))
        game, shot = s.browser.hold_until("ArrowRight", s.picture, lambda taken: shows_title(taken[0]), LOAD_DEADLINE)
        s.keep("exchange-cleared", game, shot)
        check(shows_title(game), "the stage is cleared by walking right, and the title page is back")

        s.browser.evaluate("document.getElementById('exchange-submit-here').click()")
        said = wait_until(lambda: s.browser.evaluate("document.getElementById('exchange-state').textContent"),
                          lambda text: text.startswith(("Verified", "Not boarded")))
        check(said.startswith("Verified: "), f"the run just played is verified by the exchange ({said})")
        verified = said.split(": ", 1)[1].split(",")[0]
        s.browser.evaluate("document.getElementById('exchange-open').click()")
        board = wait_until(lambda: s.browser.evaluate(BOARD_TIMES), lambda times: verified in times)
        check(verified in board, f"the board shows the verified time {verified} ({board})")

        # The record raced: its recording is the ghost, taken on the title page.
        s.browser.evaluate("document.querySelector('#exchange-board button').click()")
        ghost = wait_until(lambda: s.browser.evaluate("Module.ghostState"),
                           lambda state: state.startswith(("Ghost ready", "Ghost not")))
        check(ghost.startswith("Ghost ready"), f"the record's recording is taken as the ghost ({ghost})")
        publish_from_maker(s, exchange)
        # Back to the page the other steps play.
        s.browser.open(s.url)
        s.wait_for("exchange-done-title", shows_title, LOAD_DEADLINE)
    finally:
        exchange.stop()
        shutil.rmtree(folder, ignore_errors=True)


STEPS = [title_page, first_picture, full_screen, sound_plays, stage_one_starts, background, run_scroll_and_die,
         back_to_title, ghost_races, gamepad, solver_clears, solver_budget, nothing_thrown, page_weight,
         shared_stage, broken_link, edit_share_and_keep, shared_link_opens, ghost_on_shared_stage,
         clear_check, clear_check_impossible, nothing_thrown,
         phone_page, controls_after_touch, picture_whole, choose_by_touch, touch_play, phone_shared_note,
         exchange_loop, offline, nothing_thrown]


def run(page_folder, artifacts, exchange_program, steps):
    artifacts.mkdir(parents=True, exist_ok=True)
    for old in artifacts.glob("*.png"):
        old.unlink()
    server = serve(page_folder)
    try:
        browser = Browser(artifacts)
        try:
            session = Session(browser, artifacts, page_folder, server)
            session.exchange_program = exchange_program
            browser.open(session.url)
            for step in steps:
                step(session)
        finally:
            try:
                (artifacts / "console.log").write_text("\n".join(browser.console_lines()) + "\n")
            finally:
                browser.close()
    finally:
        server.shutdown()
        server.server_close()
        print(f"pictures in {artifacts}", flush=True)


def main():
    parser = argparse.ArgumentParser(description="The web page played in a real browser.")
    parser.add_argument("page_folder", type=Path)
    parser.add_argument("artifacts", type=Path)
    parser.add_argument("--exchange", type=Path, default=ROOT / "build" / "pyoko-exchange",
                        help="the pyoko-exchange program the exchange step runs")
    parser.add_argument("--steps", help="only these steps, by name, comma-separated, in this order")
    args = parser.parse_args()
    by_name = {step.__name__: step for step in STEPS}
    names = args.steps.split(",") if args.steps else [step.__name__ for step in STEPS]
    unknown = [name for name in names if name not in by_name]
    if unknown:
        parser.error(f"no such step: {', '.join(unknown)} (steps: {', '.join(by_name)})")
    try:
        run(args.page_folder, args.artifacts, args.exchange, [by_name[name] for name in names])
    except Failure as failure:
        print(f"FAIL: {failure}", flush=True)
        print("0 passed, 1 failed")
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
