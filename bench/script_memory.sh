#!/usr/bin/env bash
# Peak memory of the longest scripts: pyoko-sim reading 100,000,001 lines of
# `1 R` from a pipe (held until the last line is refused), and pyoko --demo
# on 100,000,000 lines of alternating `1 L` and `1 R` (held for the whole
# demo; needs Xvfb). Each is set beside the same program on a one-line
# script, in paired rounds whose order alternates.
# Usage: bench/script_memory.sh [BUILD_DIR] [ROUNDS]
# No pipefail: the writers of the long scripts may see their reader end first.
set -eu
build=$(realpath "${1:-build}")
rounds=${2:-3}
assets=$(realpath "$(dirname "$0")/../assets")
work=$(mktemp -d)
xvfb=""
cleanup() {
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Maximum resident set size in KiB of the command's process.
peak() {
    /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1 || true
    tail -1 "$work/peak"
}

sim_long() {
    awk 'BEGIN { for (i = 0; i <= 100000000; i++) print "1 R" }' | peak "$build/pyoko-sim" /dev/stdin
}
sim_short() { echo '1 R' | peak "$build/pyoko-sim" /dev/stdin; }

# The demo runs until its window shows, then SIGTERM ends it as a desktop would.
demo() {
    local runtime
    runtime=$(mktemp -d -p "$work")
    (cd "$assets" && exec env DISPLAY="$display" SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$runtime" \
        /usr/bin/time -f %M -o "$work/peak" "$build/pyoko" --demo "$1" >/dev/null 2>&1) &
    local timer=$!
    until DISPLAY=$display xdotool search --name '^Pyoko$' >/dev/null 2>&1; do
        kill -0 "$timer" 2>/dev/null || break
        sleep 0.5
    done
    pkill -TERM -P "$timer" || true
    wait "$timer" || true
    tail -1 "$work/peak"
}

awk 'BEGIN { for (i = 0; i < 50000000; i++) print "1 L\n1 R" }' >"$work/long.txt"
echo '1 R' >"$work/short.txt"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
until [[ -s $work/display ]]; do sleep 0.1; done
display=":$(head -1 "$work/display")"

for round in $(seq "$rounds"); do
    if ((round % 2)); then
        s=$(sim_short); l=$(sim_long); ds=$(demo "$work/short.txt"); dl=$(demo "$work/long.txt")
    else
        l=$(sim_long); s=$(sim_short); dl=$(demo "$work/long.txt"); ds=$(demo "$work/short.txt")
    fi
    echo "$s $l $ds $dl"
done | awk '
    function mib(k) { return k / 1024 }
    { sim[NR] = $2 - $1; simpeak[NR] = $2; dem[NR] = $4 - $3; dempeak[NR] = $4
      printf "round %d: pyoko-sim %.1f MiB (one line %.1f), --demo %.1f MiB (one line %.1f)\n",
             NR, mib($2), mib($1), mib($4), mib($3) }
    function summary(name, a, n,    i, j, t, s) {
        for (i = 1; i <= n; i++) s[i] = a[i]
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
        printf "%s: min %.1f, median %.1f, max %.1f MiB\n", name, mib(s[1]), mib(s[int((n + 1) / 2)]), mib(s[n])
    }
    END { summary("pyoko-sim peak", simpeak, NR); summary("pyoko-sim, the script alone", sim, NR)
          summary("--demo peak", dempeak, NR); summary("--demo, the script alone", dem, NR) }'
