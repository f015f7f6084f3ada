"""`cmake --install` into a fresh prefix, then the installed game started
from an unrelated folder: it must find its own files under share/pyoko."""

import configparser
import os
import subprocess

from PIL import Image

import harness
from harness import check


def body(case, x, start):
    prefix = case.folder / "prefix"
    subprocess.run(["cmake", "--install", os.environ["PYOKO_BUILD_DIR"], "--prefix", str(prefix)],
                   check=True, stdout=subprocess.DEVNULL)
    binary = prefix / "games" / "pyoko"
    check(os.access(binary, os.X_OK), "games/pyoko is installed and executable")
    for asset in harness.ASSETS.iterdir():
        if asset.suffix in (".png", ".bmp", ".mp3"):
            installed = prefix / "share" / "pyoko" / asset.name
            check(installed.read_bytes() == asset.read_bytes(), f"share/pyoko/{asset.name}")

    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(prefix / "share" / "applications" / "io.github.pyoko.Pyoko.desktop")
    fields = entry["Desktop Entry"]
    for key, value in (("Type", "Application"), ("Name", "Pyoko"), ("Exec", "pyoko"),
                       ("Icon", "pyoko"), ("Terminal", "false"), ("Categories", "Game;ActionGame;")):
        check(fields.get(key) == value, f"desktop entry {key}={value}")
    for icon in ("share/icons/hicolor/128x128/apps/pyoko.png", "share/pixmaps/pyoko.png"):
        with Image.open(prefix / icon) as image:
            check(image.format == "PNG" and image.size == (128, 128), f"{icon} is a 128x128 PNG")

    elsewhere = case.folder / "elsewhere"
    elsewhere.mkdir()
    game = start(elsewhere, exe=binary)
    blocks = harness.block_colours()
    picture = harness.start_stage(game, blocks)
    check(picture is not None, "the installed game draws its tiles, started from another folder")
    case.keep(picture, "installed-stage1")
    check(harness.player_left_edge(picture) is not None, "and the chick")
    check(game.quit() == 0, "Escape ends it with status 0")


harness.run("installed", body)
