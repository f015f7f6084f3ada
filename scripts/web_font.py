#!/usr/bin/env python3
"""Makes the face the web page letters with: the gothic face the desktop game
finds through fontconfig, cut down to the letters the game draws.

    web_font.py SOURCE_FONT OUT_FONT SOURCE_FOLDER...

The letters are every character in the game's C++ sources (the strings on
screen are the only non-ASCII text there) plus printable ASCII, which covers
what the printf formats can produce. The face's licence forbids its name on a
changed copy, so the subset carries a name of its own.
"""
import pathlib
import sys
import unicodedata

from fontTools import subset
from fontTools.ttLib import TTFont

FAMILY = "Pyoko Gothic Subset"


def letters(folders):
    found = {chr(code) for code in range(0x20, 0x7F)}
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*.[ch]*")):
            found.update(path.read_text(encoding="utf-8"))
    # Spaces count (the ideographic one lines up the title page's columns);
    # control characters and line ends do not.
    drawn = (character for character in found if unicodedata.category(character)[0] != "C")
    return "".join(sorted(drawn))


def rename(font):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 3, 4, 6, 16, 17, 18, 21, 22):
            names.removeNames(nameID=record.nameID)
    for name_id, text in ((1, FAMILY), (3, FAMILY), (4, FAMILY), (6, FAMILY.replace(" ", "-"))):
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)


def main():
    source, out, *folders = sys.argv[1:]
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    # The same letters make the same file: no fresh timestamp in it.
    font = TTFont(source, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=letters(folders))
    subsetter.subset(font)
    rename(font)
    font.save(out)


if __name__ == "__main__":
    main()
