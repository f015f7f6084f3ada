#!/usr/bin/python3
"""The web page played in a real browser: the built page is served from this
machine, opened in headless Chromium, driven with real key events through the
DevTools protocol and judged from screenshots.

    browser_test.py PAGE_FOLDER ARTIFACT_FOLDER

Every screenshot is kept in ARTIFACT_FOLDER. The picture is found inside the
canvas by the same letterbox rule the game uses (scaled by the smaller of the
two ratios, centred), and each of the game's pixels is read at its centre.
"""

import base64
import functools
import http.server
import io
import json
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
from pathlib import Path

import numpy as np
import websocket
from PIL import Image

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

KEYS = {
    "Space": (" ", 32), "ArrowRight": ("ArrowRight", 39), "Backspace": ("Backspace", 8),
    "F11": ("F11", 122),
}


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


# --------------------------------------------------------------- the browser

class Page:
    """One Chromium tab spoken to over the DevTools protocol."""

    def __init__(self, url, profile, log):
        self.browser = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
             "--enable-unsafe-swiftshader", "--no-first-run", "--no-default-browser-check",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-quic", "--mute-audio", "--autoplay-policy=user-gesture-required",
             f"--user-data-dir={profile}", f"--window-size={VIEWPORT[0]},{VIEWPORT[1]}",
             "--remote-debugging-port=0", url],
            stdout=log, stderr=subprocess.PIPE, text=True)
        port = None
        for line in self.browser.stderr:
            log.write(line)
            found = re.search(r"DevTools listening on ws://[^:]+:(\d+)/", line)
            if found:
                port = int(found.group(1))
                break
        if port is None:
            raise Failure("chromium did not start its DevTools server")
        threading.Thread(target=lambda: [log.write(l) for l in self.browser.stderr], daemon=True).start()
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        page = next(t for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30)
        self.next_id = 0
        self.console = []
        self.call("Runtime.enable")

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("method") == "Runtime.consoleAPICalled":
                self.console.append(" ".join(str(a.get("value", "")) for a in message["params"]["args"]))
            elif message.get("method") == "Runtime.exceptionThrown":
                details = message["params"]["exceptionDetails"]
                self.console.append("exception: " + details.get("exception", {}).get("description", details["text"]))
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise Failure(f"{method}: {message['error']}")
                return message["result"]

    def evaluate(self, expression):
        return self.call("Runtime.evaluate", expression=expression, returnByValue=True)["result"].get("value")

    def key(self, name, down):
        key, code = KEYS[name]
        self.call("Input.dispatchKeyEvent", type="keyDown" if down else "keyUp", key=key, code=name,
                  windowsVirtualKeyCode=code, nativeVirtualKeyCode=code,
                  text=key if down and len(key) == 1 else "")

    def tap(self, name, hold=0.15):
        self.key(name, True)
        time.sleep(hold)
        self.key(name, False)

    def screenshot(self):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")

    def close(self):
        try:
            self.socket.close()
        finally:
            self.browser.terminate()
            self.browser.wait(timeout=10)


def game_pixels(shot, canvas):
    """The game's 640x480 picture read from a screenshot: the letterbox rule
    applied to the canvas's box, each game pixel read at its centre."""
    left, top, width, height = canvas
    scale = min(width / WIDTH, height / HEIGHT)
    x0 = left + (width - WIDTH * scale) / 2
    y0 = top + (height - HEIGHT * scale) / 2
    xs = np.floor(x0 + (np.arange(WIDTH) + 0.5) * scale).astype(int)
    ys = np.floor(y0 + (np.arange(HEIGHT) + 0.5) * scale).astype(int)
    pixels = np.asarray(shot, dtype=np.int16)
    # Headless full screen may show less of the canvas than it has; what is
    # not shown reads as black.
    shown = np.zeros((max(pixels.shape[0], ys[-1] + 1), max(pixels.shape[1], xs[-1] + 1), 3), np.int16)
    shown[:pixels.shape[0], :pixels.shape[1]] = pixels
    return shown[np.ix_(ys, xs)]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=str(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def white_pixels(game, top, bottom):
    return int((np.abs(game[top:bottom] - WHITE).max(axis=2) == 0).sum())


def run(page_folder, artifacts):
    artifacts.mkdir(parents=True, exist_ok=True)
    for old in artifacts.glob("*.png"):
        old.unlink()
    server = serve(page_folder)
    profile = Path(tempfile.mkdtemp(prefix="pyoko-chromium-"))
    log = open(artifacts / "chromium.log", "w")
    page = Page(f"http://127.0.0.1:{server.server_address[1]}/index.html", profile, log)
    shots = 0

    def picture(label):
        nonlocal shots
        shot = page.screenshot()
        shots += 1
        shot.save(artifacts / f"{shots:02d}-{label}.png")
        box = page.evaluate("(() => { const r = document.getElementById('canvas')"
                            ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
        game = game_pixels(shot, box)
        Image.fromarray(game.astype(np.uint8)).save(artifacts / f"{shots:02d}-{label}-game.png")
        return game

    def wait_for(label, predicate, timeout):
        deadline = time.monotonic() + timeout
        while True:
            game = picture(label)
            if predicate(game) or time.monotonic() > deadline:
                return game
            time.sleep(0.2)

    try:
        stage1 = stage_grid("kStage1")
        title_band = lambda game: white_pixels(game, 50, 100)
        game = wait_for("title", lambda g: title_band(g) > 500, 60)
        check(title_band(game) > 500,
              f"the title page draws white text in the title band ({title_band(game)} white pixels)")
        check(cells_off(game, np.zeros_like(game)) and not any(r == 0 for r, _ in cells_off(game, np.zeros_like(game))),
              "the title page shows no tiles in the top row")

        # F11 makes the canvas the full screen, drawn at the screen's size.
        # (Headless Chromium's full-screen view is shorter than its screen
        # and squeezes the canvas into it, so the picture is not read pixel
        # for pixel here.)
        page.tap("F11", hold=0.05)
        time.sleep(1)
        state = page.evaluate("[document.fullscreenElement && document.fullscreenElement.id,"
                              " Module.canvas.width, Module.canvas.height, screen.width, screen.height]")
        full = picture("full-screen")
        check(state[0] == "canvas" and state[1:3] == state[3:5] and title_band(full) > 500,
              f"F11 shows the picture full screen (canvas {state[1]}x{state[2]} on a "
              f"{state[3]}x{state[4]} screen, {title_band(full)} white pixels in the title band)")
        page.tap("F11", hold=0.05)
        time.sleep(1)
        check(page.evaluate("!document.fullscreenElement"), "F11 again leaves full screen")

        page.tap("Space")
        game = wait_for("stage1-start", lambda g: match_stage(g, stage1) is not None, 5)
        found = match_stage(game, stage1)
        check(found is not None and found[0] == 0,
              "Space starts stage 1: every tile where the layout puts it, unscrolled "
              f"(offset {found and found[0]}, cells off {found and sorted(found[1])})")
        start_cells = found[1]
        left = player_left(game)
        check(left is not None and left < TILE and all(c <= 1 for _, c in start_cells),
              f"the player starts at the left edge (x {left}, cells off {sorted(start_cells)})")

        # In the background the game holds still in an event wait that hands
        # the page back to the browser; the heads-up clock shows it.
        page.evaluate("window.dispatchEvent(new FocusEvent('blur'))")
        time.sleep(0.3)
        first = picture("background")
        time.sleep(0.7)
        second = picture("background-later")
        check(np.array_equal(first, second), "in the background the game stands still")
        page.evaluate("window.dispatchEvent(new FocusEvent('focus'))")
        time.sleep(0.5)
        check(not np.array_equal(second, picture("foreground")), "in the foreground again it runs on")

        page.key("ArrowRight", True)
        time.sleep(1.5)
        game = picture("right-held")
        found = match_stage(game, stage1)
        left = player_left(game)
        check(found is not None and found[0] == 0 and left is not None and left >= 5 * TILE,
              f"holding Right moves the player right (to x {left}, cells off {found and sorted(found[1])})")
        # The wall at column 10 stops a walk; jumping over it scrolls the stage.
        page.key("Space", True)
        scrolled = None
        deadline = time.monotonic() + 4
        while scrolled is None and time.monotonic() < deadline:
            game = picture("right-and-jump-held")
            found = match_stage(game, stage1)
            if found is not None and found[0] > 0:
                scrolled = found
        check(scrolled is not None,
              f"holding Right scrolls the stage, still drawn as laid out (offset {scrolled and scrolled[0]})")
        # Jumping on runs into the spikes: the death's wait must hand the page
        # back and the game go on from the start. While scrolling the chick is
        # held at x 288; back at the start it is far left of that, though
        # already walking on. (Blocks it broke from below stay broken, so the
        # layout as built in no longer matches.)
        restarted = None
        deadline = time.monotonic() + 6
        while restarted is None and time.monotonic() < deadline:
            game = picture("until-a-death")
            left = player_left(game)
            if left is not None and left < 4 * TILE:
                restarted = left
        page.key("Space", False)
        page.key("ArrowRight", False)
        check(restarted is not None, f"after a death the game goes on from the start (chick at x {restarted})")

        page.tap("Backspace")
        game = wait_for("back-to-title", lambda g: title_band(g) > 500, 5)
        check(title_band(game) > 500 and not any(r == 0 for r, _ in cells_off(game, np.zeros_like(game))),
              "Backspace returns to the title page")
        errors = [line for line in page.console if "abort" in line.lower() or "exception" in line.lower()]
        check(not errors, f"the page logged no abort or exception ({errors[:3]})")
    finally:
        (artifacts / "console.log").write_text("\n".join(page.console) + "\n")
        page.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
        log.close()
        print(f"screenshots in {artifacts}", flush=True)


def main():
    page_folder, artifacts = Path(sys.argv[1]), Path(sys.argv[2])
    try:
        run(page_folder, artifacts)
    except Failure as failure:
        print(f"FAIL: {failure}", flush=True)
        print("0 passed, 1 failed")
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
