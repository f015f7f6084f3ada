#!/usr/bin/env bash
# The real game in a real window under Xvfb against a bare SDL2 loop on the
# same renderer (bare_sdl_loop.cpp), in one run:
#   - CPU per frame in the steady state (utime + stime from /proc/PID/stat
#     over the same wall-clock window; both loops are paced to 60 Hz),
#   - start-up: exec to the window being mapped (xdotool --sync),
#   - peak resident memory (VmHWM, via /usr/bin/time's maximum RSS).
# The game is driven with xdotool: Space starts stage 1, Right is held with a
# jump now and then, Escape ends it.
# Usage: bench/measure_real.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=$(realpath "${1:-build}")
seconds=${2:-10}
display_number=${PYOKO_BENCH_DISPLAY:-91}
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_number"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

now() { date +%s.%N; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
child_of() { pgrep -P "$1" | head -1; }

# Runs "$@" under /usr/bin/time; sets started, mapped (seconds) and pid.
launch() {
    local name=$1 result=$2
    shift 2
    started=$(now)
    /usr/bin/time -f '%U %S %M' -o "$result" "$@" &
    local wrapper=$!
    xdotool search --sync --onlyvisible --name "$name" >/dev/null
    mapped=$(awk -v a="$started" -v b="$(now)" 'BEGIN {print b - a}')
    pid=$(child_of "$wrapper")
    wrapper_pid=$wrapper
}

# CPU seconds of PID over the steady part of the run: from 2 s after start
# for SECONDS - 3 s.
steady_cpu() {
    local pid=$1 before after
    sleep 2
    before=$(ticks "$pid")
    sleep $((seconds - 3))
    after=$(ticks "$pid")
    awk -v a="$before" -v b="$after" -v hz="$(getconf CLK_TCK)" 'BEGIN {print (b - a) / hz}'
}

window=$((seconds - 3))

# The game allows one instance per user through a lock file in
# XDG_RUNTIME_DIR; with a private one it cannot meet a game already running.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The game.
cd "$build"
launch '^Pyoko$' "$work/game.time" ./pyoko
game_start=$mapped
game_pid=$pid
game_wrapper=$wrapper_pid
xdotool mousemove 200 200
sleep 0.3
xdotool key space
xdotool keydown Right
(for _ in $(seq $((seconds * 2))); do sleep 0.5; xdotool key space; done) &
tapper=$!
game_cpu=$(steady_cpu "$game_pid")
wait "$tapper" 2>/dev/null || true
xdotool keyup Right
xdotool key Escape
wait "$game_wrapper" || true

# The bare loop, for as many frames as the game ran and then some.
launch '^Pyoko bare loop$' "$work/bare.time" ./bench/pyoko_bare_sdl_loop $((seconds * 60 + 120))
bare_start=$mapped
bare_cpu=$(steady_cpu "$pid")
wait "$wrapper_pid" || true

read -r _ _ game_rss <"$work/game.time"
read -r _ _ bare_rss <"$work/bare.time"
awk -v gc="$game_cpu" -v bc="$bare_cpu" -v w="$window" -v gs="$game_start" -v bs="$bare_start" \
    -v gm="$game_rss" -v bm="$bare_rss" 'BEGIN {
    frames = w * 60
    printf "CPU per frame   game %.3f ms   bare %.3f ms   ratio %.2f (over %d frames each)\n",
           gc * 1000 / frames, bc * 1000 / frames, (bc > 0 ? gc / bc : 0), frames
    printf "start-up        game %.3f s    bare %.3f s    ratio %.2f\n", gs, bs, gs / bs
    printf "peak memory     game %d KiB  bare %d KiB  ratio %.2f\n", gm, bm, gm / bm
}'
