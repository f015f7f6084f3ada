#!/usr/bin/python3
"""Generates Pyoko's images and sounds into this directory.

Run from anywhere:  /usr/bin/python3 assets/generate.py
Needs python3-pil, sox (with libsox-fmt-mp3) and lame.
Output is deterministic: fixed seeds, no metadata timestamps.
"""
import os
import random
import shutil
import subprocess
import tempfile

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
N = 32  # tile size in pixels


def out(name):
    return os.path.join(HERE, name)


def new_rgba():
    return Image.new("RGBA", (N, N), (0, 0, 0, 0))


def save_png(img, name):
    # A fresh image carries no text/time chunks, so the file is reproducible.
    clean = Image.new(img.mode, img.size)
    clean.putdata(list(img.getdata()))
    clean.save(out(name), format="PNG", optimize=False, compress_level=9)


def fill_shape(img, inside, colour_at):
    """Paint every pixel where inside(x, y) holds; colour_at(x, y) picks colour."""
    px = img.load()
    for y in range(N):
        for x in range(N):
            if inside(x, y):
                px[x, y] = colour_at(x, y)


def outline(img, colour):
    """Draw a 1px outline on transparent pixels touching opaque ones."""
    px = img.load()
    solid = [[px[x, y][3] > 0 for x in range(N)] for y in range(N)]
    for y in range(N):
        for x in range(N):
            if solid[y][x]:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < N and 0 <= ny < N and solid[ny][nx]:
                    px[x, y] = colour
                    break


# ---------------------------------------------------------------- images

def make_player():
    img = new_rgba()
    yellow = (255, 222, 50, 255)
    light = (255, 246, 170, 255)
    shade = (234, 176, 22, 255)
    edge = (196, 104, 0, 255)
    orange = (255, 128, 16, 255)
    dark_orange = (200, 80, 0, 255)

    cx, cy, rx, ry = 15.5, 17.0, 11.5, 10.5

    def body(x, y):
        return ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0

    def body_colour(x, y):
        dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
        if (dx + 0.45) ** 2 + (dy + 0.55) ** 2 < 0.035:
            return light
        if dx * 0.4 + dy > 0.62:
            return shade
        return yellow

    fill_shape(img, body, body_colour)
    d = ImageDraw.Draw(img)
    # head tuft
    d.point([(15, 5), (16, 4), (17, 3), (14, 4), (13, 3), (16, 5)], fill=yellow)
    # feet
    d.rectangle([10, 27, 13, 29], fill=orange)
    d.rectangle([18, 27, 21, 29], fill=orange)
    d.point([(9, 29), (17, 29)], fill=orange)
    outline(img, edge)
    d = ImageDraw.Draw(img)
    # beak, pointing right
    d.polygon([(25, 14), (30, 17), (25, 19)], fill=orange)
    d.line([(26, 18), (29, 17)], fill=dark_orange)
    # eye: white with a pupil looking right
    d.rectangle([19, 11, 22, 15], fill=(255, 255, 255, 255))
    d.point([(19, 11), (22, 11), (19, 15), (22, 15)], fill=yellow)
    d.rectangle([21, 12, 22, 14], fill=(24, 20, 40, 255))
    d.point([(21, 12)], fill=(255, 255, 255, 255))
    # blush
    d.line([(18, 18), (20, 18)], fill=(255, 150, 120, 255))
    # wing, tip pointing back
    d.line([(8, 17), (12, 17)], fill=edge)
    d.line([(6, 18), (13, 18)], fill=shade)
    d.line([(7, 19), (13, 19)], fill=shade)
    d.line([(9, 20), (12, 20)], fill=shade)
    d.point([(5, 18), (13, 17), (14, 18), (14, 19), (13, 20), (6, 19),
             (7, 20), (8, 20)], fill=edge)
    d.line([(9, 21), (12, 21)], fill=edge)
    save_png(img, "player.png")


def make_block():
    img = Image.new("RGB", (N, N))
    px = img.load()
    rng = random.Random(1234)
    mortar = (62, 38, 26)
    base = (198, 98, 42)
    hi = (236, 148, 84)
    lo = (146, 62, 26)
    for y in range(N):
        row, ry = divmod(y, 8)
        off = 0 if row % 2 == 0 else 8
        for x in range(N):
            bx = (x + off) % 16
            if ry == 7 or bx == 15:
                c = mortar
            elif ry == 0 or bx == 0:
                c = hi
            elif ry == 6 or bx == 14:
                c = lo
            else:
                v = rng.randint(-10, 10)
                c = (base[0] + v, base[1] + v // 2, base[2] + v // 3)
            px[x, y] = c
    # the edge of the tile reads as one solid block
    for i in range(N):
        px[i, 0] = hi
        px[0, i] = hi
        px[i, N - 1] = (20, 20, 20)
        px[N - 1, i] = (20, 20, 20)
    # 24-bit BMP, no black pixels inside
    assert all(p != (0, 0, 0) for p in img.getdata())
    img.save(out("block.bmp"), format="BMP")


def make_conveyor(name, right):
    img = new_rgba()
    d = ImageDraw.Draw(img)
    frame = (52, 54, 64, 255)
    belt = (86, 88, 100, 255)
    tread = (150, 152, 166, 255)
    body = (118, 122, 136, 255)
    body_hi = (160, 164, 178, 255)
    d.rectangle([0, 0, 31, 31], fill=frame)
    d.rectangle([1, 1, 30, 30], fill=belt)
    # tread marks on the belt edges
    for x in range(2, 31, 4):
        d.line([(x, 2), (x + 1, 2)], fill=tread)
        d.line([(x, 29), (x + 1, 29)], fill=tread)
    # face plate
    d.rectangle([1, 5, 30, 26], fill=frame)
    d.rectangle([2, 6, 29, 25], fill=body)
    d.line([(2, 6), (29, 6)], fill=body_hi)
    # two arrows pointing left (mirrored for right)
    arrow = (255, 214, 32, 255)
    arrow_edge = (150, 96, 0, 255)
    layer = new_rgba()
    ld = ImageDraw.Draw(layer)
    for ox in (3, 17):
        ld.polygon([(ox, 15), (ox + 6, 9), (ox + 6, 22), (ox, 16)], fill=arrow)
        ld.rectangle([ox + 6, 13, ox + 11, 18], fill=arrow)
    if right:
        layer = layer.transpose(Image.FLIP_LEFT_RIGHT)
    outline(layer, arrow_edge)
    img.alpha_composite(layer)
    save_png(img, name)


def spikes_up():
    img = new_rgba()
    light = (236, 238, 246, 255)
    mid = (176, 182, 198, 255)
    edge = (92, 98, 116, 255)
    tip_y, base_y = 9, 28

    def inside(x, y):
        if y < tip_y or y > base_y:
            return False
        cx = (x // 8) * 8 + 4.0
        w = 4.0 * (y - tip_y + 1) / (base_y - tip_y + 1)
        return abs(x + 0.5 - cx) <= w

    def colour(x, y):
        cx = (x // 8) * 8 + 4.0
        return light if x + 0.5 < cx else mid

    fill_shape(img, inside, colour)
    outline(img, edge)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 29, 31, 31], fill=edge)
    d.line([(0, 29), (31, 29)], fill=mid)
    return img


def make_spikes():
    up = spikes_up()
    save_png(up, "toge.png")
    save_png(up.transpose(Image.FLIP_TOP_BOTTOM), "toge2.png")


POLE_COLS = [(46, 104, 52, 255), (200, 240, 200, 255),
             (120, 190, 124, 255), (46, 104, 52, 255)]


def make_pole():
    img = new_rgba()
    d = ImageDraw.Draw(img)
    for i, c in enumerate(POLE_COLS):
        d.line([(14 + i, 0), (14 + i, 31)], fill=c)
    save_png(img, "bou.png")


def make_ball():
    img = new_rgba()
    gold = (246, 196, 40, 255)
    light = (255, 244, 170, 255)
    shade = (200, 130, 16, 255)
    edge = (130, 78, 0, 255)
    c, r = 15.5, 9.5

    def inside(x, y):
        return (x + 0.5 - c) ** 2 + (y + 0.5 - c) ** 2 <= r * r

    def colour(x, y):
        dx, dy = (x + 0.5 - c) / r, (y + 0.5 - c) / r
        if (dx + 0.35) ** 2 + (dy + 0.35) ** 2 < 0.09:
            return light
        if dx + dy > 0.75:
            return shade
        return gold

    fill_shape(img, inside, colour)
    outline(img, edge)
    save_png(img, "maru.png")


def make_flag():
    img = new_rgba()
    green = (52, 200, 84, 255)
    light = (150, 240, 160, 255)
    shade = (28, 140, 56, 255)
    edge = (16, 84, 32, 255)
    top, bottom, tip_x, attach_x = 3, 24, 2, 27

    def inside(x, y):
        if x < tip_x or x > attach_x:
            return False
        half = (bottom - top) / 2.0 * (x - tip_x + 0.5) / (attach_x - tip_x + 1)
        mid = (top + bottom + 1) / 2.0
        return abs(y + 0.5 - mid) <= half

    def colour(x, y):
        mid = (top + bottom + 1) / 2.0
        if abs(y + 0.5 - mid) < 2.0 and x > 8:
            return light
        return green if y + 0.5 < mid + 3 else shade

    fill_shape(img, inside, colour)
    outline(img, edge)
    d = ImageDraw.Draw(img)
    # piece of pole at the right edge; the cloth hangs from it
    for i, c in enumerate(POLE_COLS):
        d.line([(28 + i, 0), (28 + i, 31)], fill=c)
    save_png(img, "hata.png")


def make_spring():
    img = new_rgba()
    d = ImageDraw.Draw(img)
    steel = (200, 206, 220, 255)
    steel_dark = (110, 116, 134, 255)
    edge = (60, 62, 76, 255)
    red = (230, 52, 52, 255)
    red_hi = (255, 140, 130, 255)
    red_lo = (150, 24, 30, 255)
    # coil: four turns, back half dark, front half light
    for yc in (14, 18, 22, 26):
        d.ellipse([8, yc - 2, 23, yc + 2], outline=steel_dark, width=2)
        d.arc([8, yc - 2, 23, yc + 2], 0, 180, fill=steel, width=2)
    outline(img, edge)
    d = ImageDraw.Draw(img)
    # top plate
    d.rectangle([3, 6, 28, 11], fill=edge)
    d.rectangle([4, 7, 27, 10], fill=red)
    d.line([(4, 7), (27, 7)], fill=red_hi)
    d.line([(4, 10), (27, 10)], fill=red_lo)
    # base
    d.rectangle([5, 27, 26, 31], fill=edge)
    d.rectangle([6, 28, 25, 30], fill=steel_dark)
    d.line([(6, 28), (25, 28)], fill=steel)
    save_png(img, "bane.png")


# ---------------------------------------------------------------- sounds

RATE = 44100
NOTE_INDEX = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def freq(note):
    """'C5', 'F#4', 'Bb3' -> Hz (A4 = 440)."""
    semis = NOTE_INDEX[note[0]]
    rest = note[1:]
    if rest[0] == "#":
        semis, rest = semis + 1, rest[1:]
    elif rest[0] == "b":
        semis, rest = semis - 1, rest[1:]
    semis += (int(rest) - 4) * 12
    return 440.0 * 2 ** (semis / 12.0)


def sox(*args):
    subprocess.run(["sox", "-R", "-D", "-V1"] + [str(a) for a in args],
                   check=True)


def synth_wav(path, *effect_args):
    sox("-n", "-r", RATE, "-c", 1, "-b", 16, path, *effect_args)


def notes_chain(notes, beat, wave, vol, release):
    """sox effect chains (joined with ':') playing notes one after another.

    notes: list of (note name or None for a rest, length in beats)."""
    args = []
    for name, length in notes:
        dur = length * beat
        if args:
            args.append(":")
        if name is None:
            args += ["synth", "%.6f" % dur, "sine", 0, "vol", 0]
        else:
            args += ["synth", "%.6f" % dur, wave, "%.4f" % freq(name),
                     "fade", "q", 0.004, "%.6f" % dur,
                     "%.6f" % min(release, dur * 0.8), "vol", vol]
    return args


# Every sound is one voice made below 11 kHz (what little lies above is some
# 40 dB down), so it is kept mono at 22.05 kHz, in variable bit rate at a
# quality that suits it: the short effects are mostly attack and cost little
# at a fine quality; the title music is long held notes, fine at a lower one.
EFFECT_QUALITY = 4
MUSIC_QUALITY = 6


def to_mp3(wav, name, quality=EFFECT_QUALITY):
    subprocess.run(["lame", "--quiet", "--noreplaygain", "-V", str(quality),
                    "-m", "m", "--resample", "22.05", wav, out(name)],
                   check=True)


def make_sounds(tmp):
    t = lambda n: os.path.join(tmp, n)

    # jump: short rising blip
    synth_wav(t("jump.wav"), "synth", 0.15, "square", "330-990",
              "fade", "q", 0.004, 0.15, 0.07, "lowpass", 5000, "vol", 0.35)
    to_mp3(t("jump.wav"), "jump01.mp3")

    # death: falling tone with a wobble
    synth_wav(t("die.wav"), "synth", 0.5, "square", "880-110",
              "tremolo", 16, 40,
              "fade", "q", 0.005, 0.5, 0.2, "lowpass", 4000, "vol", 0.4)
    to_mp3(t("die.wav"), "respo.mp3")

    # block breaking: noise crunch plus a low thump
    synth_wav(t("crunch.wav"), "synth", 0.2, "whitenoise",
              "lowpass", 3500, "fade", "q", 0.001, 0.2, 0.19, "vol", 0.7)
    synth_wav(t("thump.wav"), "synth", 0.2, "sine", "160-50",
              "fade", "q", 0.001, 0.2, 0.17, "vol", 0.8)
    sox("-m", t("crunch.wav"), t("thump.wav"), t("block.wav"),
        "gain", "-n", -3)
    to_mp3(t("block.wav"), "block.mp3")

    # stage clear: rising notes then a major chord
    run = [("G4", 1), ("C5", 1), ("E5", 1), ("G5", 1), (None, 0.5),
           ("E5", 1), ("G5", 2.5)]
    synth_wav(t("run.wav"), *notes_chain(run, 0.12, "square", 0.3, 0.04))
    chord = []
    for i, n in enumerate(["C5", "E5", "G5", "C6"]):
        p = t("chord%d.wav" % i)
        synth_wav(p, "synth", 1.6, "square", "%.4f" % freq(n),
                  "fade", "q", 0.005, 1.6, 1.2, "vol", 0.3)
        chord.append(p)
    sox("-m", *chord, t("chord.wav"))
    sox(t("run.wav"), t("chord.wav"), t("clear.wav"),
        "lowpass", 6000, "reverb", 25, "gain", "-n", -3)
    to_mp3(t("clear.wav"), "clear.mp3")

    make_title_music(tmp)


# 16 bars at 128 bpm (exactly 30 s); lengths in eighth notes.
MELODY = [
    # A
    [("E5", 2), ("G5", 2), ("C6", 2), ("G5", 2)],
    [("A5", 2), ("E5", 2), ("C5", 2), ("E5", 2)],
    [("F5", 2), ("A5", 2), ("C6", 3), ("A5", 1)],
    [("G5", 3), ("F5", 1), ("E5", 2), ("D5", 2)],
    [("E5", 2), ("G5", 2), ("C6", 2), ("E6", 2)],
    [("D6", 2), ("C6", 2), ("A5", 4)],
    [("A5", 2), ("C6", 2), ("F5", 2), ("A5", 2)],
    [("G5", 6), (None, 2)],
    # B
    [("A5", 1), ("G5", 1), ("F5", 2), ("A5", 2), ("C6", 2)],
    [("B5", 1), ("A5", 1), ("G5", 2), ("D5", 2), ("G5", 2)],
    [("G5", 2), ("E5", 2), ("B5", 2), ("G5", 2)],
    [("A5", 4), ("C6", 2), ("E6", 2)],
    [("F6", 2), ("E6", 2), ("D6", 2), ("C6", 2)],
    [("D6", 2), ("B5", 2), ("G5", 2), ("B5", 2)],
    [("C6", 2), ("G5", 2), ("E5", 2), ("G5", 2)],
    [("C6", 6), (None, 2)],
]
CHORDS = ["C", "Am", "F", "G", "C", "Am", "F", "G",
          "F", "G", "Em", "Am", "F", "G", "C", "C"]
CHORD_NOTES = {  # root, fifth, octave (bass) and chord tones (harmony)
    "C": (["C3", "G3", "C4", "G3"], ["C5", "E5", "G5", "E5"]),
    "Am": (["A2", "E3", "A3", "E3"], ["A4", "C5", "E5", "C5"]),
    "F": (["F2", "C3", "F3", "C3"], ["A4", "C5", "F5", "C5"]),
    "G": (["G2", "D3", "G3", "D3"], ["B4", "D5", "G5", "D5"]),
    "Em": (["E2", "B2", "E3", "B2"], ["B4", "E5", "G5", "E5"]),
}
EIGHTH = 60.0 / 128 / 2


def make_title_music(tmp):
    t = lambda n: os.path.join(tmp, n)
    melody = [n for bar in MELODY for n in bar]
    bass, harmony = [], []
    for c in CHORDS:
        b, h = CHORD_NOTES[c]
        bass += [(n, 2) for n in b]
        harmony += [(n, 1) for n in h + h]
    synth_wav(t("mel.wav"), *notes_chain(melody, EIGHTH, "square", 0.5, 0.08))
    synth_wav(t("bass.wav"), *notes_chain(bass, EIGHTH, "triangle", 0.9, 0.06))
    synth_wav(t("harm.wav"), *notes_chain(harmony, EIGHTH, "triangle", 0.5,
                                          0.1))
    sox("-m", "-v", 0.30, t("mel.wav"), "-v", 0.45, t("bass.wav"),
        "-v", 0.20, t("harm.wav"), t("op.wav"),
        "lowpass", 6000, "reverb", 20, "gain", "-n", -4)
    to_mp3(t("op.wav"), "op.mp3", MUSIC_QUALITY)


def main():
    make_player()
    make_block()
    make_conveyor("block3.png", right=False)
    make_conveyor("block4.png", right=True)
    make_spikes()
    make_pole()
    make_ball()
    make_flag()
    make_spring()
    tmp = tempfile.mkdtemp(prefix="pyoko-assets-")
    try:
        make_sounds(tmp)
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
