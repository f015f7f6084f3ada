#!/usr/bin/env bash
# pyoko-solve's default search on each built-in stage, and on a stage of
# hidden blocks only (every jump reveals some, so the maps to keep multiply:
# the hardest stage for the search's memory known so far): the frames of the
# clear, the lower bound it established (the frames itself when it proved
# the clear the fewest possible), the time and the peak memory, as min /
# median / max over ROUNDS runs, and the machine's load average around them.
# These are the figures of the fastest-clears tables in docs/solver.md.
#
# Each run is paired with a yardstick, pyoko-sim playing a fixed long script
# (the game's own frame code and nothing more), the two in alternating
# order, so that the ratio of the search's CPU time to the yardstick's says
# what the search costs in frames of play, whatever else the machine does.
# Usage: bench/solve_clears.sh [BUILD_DIR] [ROUNDS] [SOLVE_OPTION...]
#        (default build, 3 rounds, default settings)
set -euo pipefail
build=$(realpath "${1:-build}")
rounds=${2:-3}
shift $(($# < 2 ? $# : 2))
options=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for _ in $(seq 1000); do printf '1 J\n300 R\n100 RJ\n100 LJ\n50 -\n1 B\n'; done >"$work/yardstick.txt"
for _ in $(seq 15); do printf 'h%.0s' $(seq 140); echo; done >"$work/hidden.txt"

cases=("--stage 1" "--stage 2" "--stage 3" "--stage-file $work/hidden.txt")
names=("stage 1" "stage 2" "stage 3" "all hidden")

# time_run OUT COMMAND...: wall seconds, CPU seconds, peak KiB into OUT.time
time_run() {
  local out=$1
  shift
  /usr/bin/time -f '%e %U %S %M' -o "$out.time" "$@" >"$out" 2>&1 || true
}

yardstick() { time_run "$work/y" "$build/pyoko-sim" "$work/yardstick.txt"; }

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
declare -a proofs=()
: >"$work/rows"
for index in "${!cases[@]}"; do
  for round in $(seq "$rounds"); do
    # Alternate which goes first, so that a change in the machine's load
    # falls on both alike.
    if ((round % 2)); then yardstick; fi
    # shellcheck disable=SC2086
    time_run "$work/s" "$build/pyoko-solve" ${cases[$index]} "${options[@]}"
    if ! ((round % 2)); then yardstick; fi
    read -r wall user system peak < <(tail -1 "$work/s.time")
    read -r _ yuser ysystem _ < <(tail -1 "$work/y.time")
    frames=$(sed -n 's/.* cleared in \([0-9]*\) play frames.*/\1/p' "$work/s")
    bound=$(sed -n -e 's/^stage [0-9]*: \([0-9]*\) frames .*, proven minimum$/\1/p' \
      -e 's/^stage [0-9]*: .*no clear can take fewer than \([0-9]*\) frames$/\1/p' "$work/s")
    if grep -q ', proven minimum$' "$work/s"; then proofs[index]=$((${proofs[index]:-0} + 1)); fi
    printf '%s|%s|%s|%s|%s|%s|%s\n' "$index" "${frames:-none}" "$wall" \
      "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" "$peak" \
      "$(awk -v u="$user" -v s="$system" -v yu="$yuser" -v ys="$ysystem" \
        'BEGIN { print (u + s) / (yu + ys) }')" "${bound:-none}" >>"$work/rows"
    echo "${names[$index]}, round $round: $(grep -E '^(pyoko-solve: no clear|stage [0-9]*:)' "$work/s" | head -1)" >&2
  done
done

# min / median / max of column C of the rows of case I
stats() {
  awk -F'|' -v i="$1" -v c="$2" -v f="$3" '$1 == i { print $c }' "$work/rows" | sort -g |
    awk -v f="$3" '{ v[NR] = $1 } END {
      if (v[1] ~ /none/) { print "none"; exit }
      printf f " / " f " / " f "\n", v[1] * 1, v[int((NR + 1) / 2)] * 1, v[NR] * 1 }'
}

echo "pyoko-solve ${options[*]:-(default settings)}, $rounds rounds (min / median / max)"
echo "| stage | play frames | lower bound | proven | wall s | CPU s | peak MiB | CPU / yardstick |"
echo "|---|---|---|---|---|---|---|---|"
for index in "${!cases[@]}"; do
  printf '| %s | %s | %s | %s of %s | %s | %s | %s | %s |\n' "${names[$index]}" \
    "$(stats "$index" 2 %d)" "$(stats "$index" 7 %d)" "${proofs[index]:-0}" "$rounds" \
    "$(stats "$index" 3 %.1f)" "$(stats "$index" 4 %.1f)" \
    "$(awk -F'|' -v i="$index" '$1 == i { print $5 / 1024 }' "$work/rows" | sort -g |
      awk '{ v[NR] = $1 } END { printf "%.0f / %.0f / %.0f", v[1], v[int((NR + 1) / 2)], v[NR] }')" \
    "$(stats "$index" 6 %.1f)"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) (at the start: $load_start)"
echo "yardstick: pyoko-sim playing $(awk '{ n += $1 } END { print n }' "$work/yardstick.txt") passes"
