#!/usr/bin/env python3
"""The layer rule: which source folder may include which.

Each folder of src/ may include its own headers and those of the folders
below it in LAYERS; none may include a folder above it. The platform sits
under the game's folders: game code reaches the machine only through it, and
it knows nothing of the game. src/text is the floor, plain standard C++ that
both the game and the platform use to read and show outside text.

Within the platform, a backend (a subfolder) may include the platform's
shared headers and those of the backends named in BACKEND_USES, nothing of
another backend; the shared headers include no backend, and the game's
folders only the shared headers.

    check-layers.py [SRC_DIR]    prints each include that breaks the rule
                                 and exits 1 if there is one
    check-layers.py --self-test  checks the rule against a table of cases
"""
import pathlib
import re
import sys

# Highest first: a folder may include itself and anything after it.
LAYERS = ["app", "exchange", "editor", "game", "title", "player", "stage", "script", "cli", "platform", "text"]

# Which other backends a platform backend is built on: the desktop and the
# page each complete the SDL backend they share with parts of their own.
BACKEND_USES = {"web": {"sdl"}, "desktop": {"sdl"}}

# The programs above the game that replay runs on a backend of their own
# choosing: the exchange's verifier plays recordings on the headless one, as
# pyoko-sim does.
PROGRAM_BACKENDS = {"exchange": {"headless"}}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(path):
    """The layer and, for the platform, the backend of a path under src/."""
    parts = pathlib.PurePosixPath(path).parts
    if not parts:
        return None, None
    layer = parts[0]
    backend = parts[1] if layer == "platform" and len(parts) > 2 else None
    return layer, backend


def breaks_rule(source, included):
    """Why including `included` from `source` (both relative to src/) breaks
    the rule, or None when it may."""
    layer, backend = folder_of(source)
    target, target_backend = folder_of(included)
    if layer not in LAYERS:
        return f"{source}: {layer}/ is not in the layer list"
    if target not in LAYERS:
        return None  # not one of ours (a library's header)
    if LAYERS.index(target) < LAYERS.index(layer):
        return f"{source} includes {included}: {target}/ is above {layer}/"
    own_backends = PROGRAM_BACKENDS.get(layer, set())
    if layer != "platform" and target_backend is not None and target_backend not in own_backends:
        return f"{source} includes {included}: the game reaches a backend only through the platform's own headers"
    if layer == "platform" and target == "platform" and target_backend != backend:
        if target_backend is not None and target_backend not in BACKEND_USES.get(backend, set()):
            where = f"the {backend} backend" if backend else "the platform's shared part"
            return f"{source} includes {included}: {where} may not use the {target_backend} backend"
    return None


def check(src):
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        source = path.relative_to(src).as_posix()
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            problem = breaks_rule(source, included)
            if problem:
                problems.append(problem)
    return problems


# (source, included, may it)
CASES = [
    ("app/main.cpp", "editor/editor.h", True),
    ("editor/draw.cpp", "game/game.h", True),
    ("game/loop.cpp", "editor/editor.h", False),
    ("title/title_frame.cpp", "game/game.h", False),
    ("player/motion.cpp", "stage/stage_map.h", True),
    ("stage/render.cpp", "player/player.h", False),
    ("script/script.cpp", "text/utf8.h", True),
    ("platform/sdl/report.cpp", "text/shown_name.h", True),
    ("platform/sdl/report.cpp", "stage/stage_map.h", False),
    ("platform/platform.h", "platform/sdl/backend.h", False),
    ("platform/web/clock.cpp", "platform/sdl/backend.h", True),
    ("platform/desktop/clock.cpp", "platform/web/kept_files.h", False),
    ("platform/desktop/pacing.cpp", "platform/sdl/backend.h", True),
    ("platform/sdl/display.cpp", "platform/desktop/clock.cpp", False),
    ("platform/headless/files.cpp", "platform/sdl/backend.h", False),
    ("exchange/verify.cpp", "platform/headless/headless.h", True),
    ("exchange/verify.cpp", "platform/sdl/backend.h", False),
    ("editor/test_play.cpp", "platform/headless/headless.h", False),
    ("exchange/api.cpp", "app/session.h", False),
    ("platform/headless/files.cpp", "platform/posix_files.h", True),
    ("text/utf8.h", "platform/platform.h", False),
    ("app/web_main.cpp", "platform/web/kept_files.h", False),
    ("app/web_main.cpp", "platform/platform.h", True),
    ("cli/command_line.h", "CLI/CLI.hpp", True),
    ("unknown/thing.cpp", "text/utf8.h", False),
]


def self_test():
    failures = 0
    for source, included, allowed in CASES:
        verdict = breaks_rule(source, included) is None
        if verdict != allowed:
            failures += 1
            print(f"FAIL: {source} -> {included}: expected {'allowed' if allowed else 'refused'}")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    problems = check(src)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
