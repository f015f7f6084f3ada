#!/usr/bin/env bash
# pyoko-sim passes per second on a long script with the trace off: 1000
# rounds of starting stage 1, 550 play passes of walking and jumping (never
# long enough to clear) and back to the title with Backspace.
# Usage: bench/sim_rate.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for _ in $(seq 1000); do printf '1 J\n300 R\n100 RJ\n100 LJ\n50 -\n1 B\n'; done >"$work/long.txt"
passes=$(awk '{n += $1} END {print n}' "$work/long.txt")
cd "$build"
/usr/bin/time -f '%U %S %e' -o "$work/time" ./pyoko-sim "$work/long.txt" >/dev/null
read -r user system elapsed <"$work/time"
awk -v p="$passes" -v u="$user" -v s="$system" -v e="$elapsed" 'BEGIN {
    printf "%d passes in %.2f s CPU (%.2f s wall): %.0f passes per CPU second\n",
           p, u + s, e, p / (u + s) }'
