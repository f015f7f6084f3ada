#!/usr/bin/env bash
# The real game against a bare SDL2 loop under Xvfb, in alternating, paired
# rounds: start-up to the first presented picture, CPU per presented frame
# on the title page and in play, pacing and peak memory, each as a
# per-round ratio (bench/measure_real.py).
# Needs pyoko, pyoko_bare_sdl_loop and pyoko_present_probe built.
# Usage: bench/measure_real.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here=$(dirname "$0")
exec /usr/bin/python3 "$here/measure_real.py" "${1:-build}" "${2:-15}"
