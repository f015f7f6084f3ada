#!/usr/bin/env bash
# Frame pacing of the real game under Xvfb, measured from outside: a preloaded
# probe timestamps every present while the title page runs, then the median
# and 99th percentile of present-to-present intervals are printed. Run by hand
# on an idle machine (goal: median 16.7 ms +- 0.2, p99 under 18 ms):
#   tests/window/measure_pacing.sh [BUILD_DIR] [FRAMES]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
frames=${2:-600}
probe=$build/tests/libpyoko_present_probe.so
[[ -e $probe ]] || { echo "build the probe first: cmake --build $build --target pyoko_present_probe"; exit 2; }

work=$(mktemp -d)
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
read -r -u "$fd" display
# A private XDG_RUNTIME_DIR, so the one-instance lock cannot meet another game.
mkdir -m 700 "$work/runtime"

# One second of warm-up beyond the frames measured, then Escape.
cd "$root/assets"
DISPLAY=:$display SDL_AUDIODRIVER=dummy PYOKO_PRESENT_LOG=$work/presents LD_PRELOAD=$probe \
  XDG_RUNTIME_DIR=$work/runtime "$build/pyoko" 2>/dev/null &
game=$!
sleep "$(awk -v f="$frames" 'BEGIN { print f / 60 + 3 }')"
DISPLAY=:$display xdotool search --onlyvisible --name '^Pyoko$' windowfocus --sync keydown Escape sleep 0.1 keyup Escape
wait $game

/usr/bin/python3 - "$work/presents" "$frames" <<'PY'
import statistics, sys
stamps = [int(line) for line in open(sys.argv[1])]
frames = int(sys.argv[2])
gaps = [(b - a) / 1e6 for a, b in zip(stamps, stamps[1:])]
gaps = gaps[60:60 + frames]  # the first second settles the pacing
if len(gaps) < frames:
    sys.exit(f"only {len(gaps)} intervals recorded")
ordered = sorted(gaps)
p99 = ordered[min(len(ordered) - 1, int(0.99 * len(ordered)))]
print(f"{len(gaps)} present-to-present intervals: median {statistics.median(gaps):.3f} ms, "
      f"p99 {p99:.3f} ms, min {ordered[0]:.3f} ms, max {ordered[-1]:.3f} ms")
PY
