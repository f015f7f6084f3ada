#!/usr/bin/env python3
"""Makes the web page's icons, as its manifest lists them, from the desktop's
icon: pixel art, drawn in square blocks of screen pixels, so each icon shows
the art's own pixels scaled by a whole number, centred, crisp at any size.

    web_icons.py DESKTOP_ICON MANIFEST OUT_FOLDER

An icon whose file would not change is left alone.
"""
import io
import json
import pathlib
import sys

from PIL import Image


def art_pixels(image):
    """The image at one pixel per block of the art."""
    for block in range(min(image.size), 1, -1):
        if image.width % block or image.height % block:
            continue
        small = image.resize((image.width // block, image.height // block), Image.NEAREST)
        if small.resize(image.size, Image.NEAREST).tobytes() == image.tobytes():
            return small
    return image


def icon(art, size):
    scale = max(1, min(size // art.width, size // art.height))
    picture = art.resize((art.width * scale, art.height * scale), Image.NEAREST)
    canvas = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    canvas.paste(picture, ((size - picture.width) // 2, (size - picture.height) // 2))
    # A palette keeps the file small, when the art has few enough colours.
    if canvas.getcolors(256) is None:
        return canvas
    return canvas.quantize(method=Image.Quantize.FASTOCTREE)


def main(desktop_icon, manifest, out_folder):
    art = art_pixels(Image.open(desktop_icon).convert("RGBA"))
    out = pathlib.Path(out_folder)
    out.mkdir(parents=True, exist_ok=True)
    for entry in json.loads(pathlib.Path(manifest).read_text(encoding="utf-8"))["icons"]:
        width, height = (int(number) for number in entry["sizes"].split("x"))
        if width != height:
            sys.exit(f"web_icons.py: {entry['src']} is not square ({entry['sizes']})")
        data = io.BytesIO()
        icon(art, width).save(data, "PNG", optimize=True)
        target = out / entry["src"]
        if not target.exists() or target.read_bytes() != data.getvalue():
            target.write_bytes(data.getvalue())


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
