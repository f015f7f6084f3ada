#!/usr/bin/env bash
# Runs pyoko-sim from two builds over every script and stage the tests keep
# (tests/data, stages/ and the fuzz corpora that are scripts or stages), on
# three clock starts and with a ghost, and diffs the traces with their draw
# column, the best-times table, the messages and the exit status. For a
# change that must leave the game as it plays: the bar is byte-identical.
#
#   compare-traces.sh NEW_BUILD_DIR BASELINE_BUILD_DIR
#
# Exits 0 when every run matches, 1 listing the runs that differ.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 NEW_BUILD_DIR BASELINE_BUILD_DIR" >&2
  exit 2
fi
new_sim=$(realpath "$1")/pyoko-sim
old_sim=$(realpath "$2")/pyoko-sim
for sim in "$new_sim" "$old_sim"; do
  [[ -x "$sim" ]] || { echo "no pyoko-sim at $sim" >&2; exit 2; }
done
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both find the game's images here, as the tests do, whatever else each
# build folder holds: a picture without them would leave the stage out.
cd "$repo/assets"

is_stage() { head -n 1 "$1" | grep -q '^;Pyoko stage'; }
# Passes a script asks for, roughly (lines that are not `COUNT KEYS` count 0).
passes_of() { awk '$1 ~ /^[0-9]+$/ { total += $1 } END { print total + 0 }' "$1"; }
# A longer script (the fuzz corpus holds one of ten million idle passes)
# would take minutes a run and shows nothing the shorter ones do not.
max_passes=100000

scripts=()
stage_args=("")  # the built-in stages
for file in "$repo"/tests/data/*.txt "$repo"/fuzz/corpus/fuzz_sim_script/*; do
  if is_stage "$file"; then
    stage_args+=("--stage-file=1=$file")
  elif [[ $(passes_of "$file") -le $max_passes ]]; then
    scripts+=("$file")
  else
    echo "skipped, over $max_passes passes: ${file#"$repo"/}"
  fi
done
for file in "$repo"/tests/data/*.stage "$repo"/stages/*.txt "$repo"/fuzz/corpus/fuzz_stage_text/*; do
  stage_args+=("--stage-file=1=$file")
done
for file in "$repo"/tests/data/*.link; do
  stage_args+=("--stage-link=1=$(head -n 1 "$file")")
done
# The default, a start the first jump's timer would misread as no jump, and
# one just before the clock wraps.
clock_starts=(10000000 0 2147480000)

# Runs one binary; everything it says goes into files under $2.
run() {
  local sim=$1 out=$2
  shift 2
  mkdir -p "$out"
  set +e
  "$sim" --trace "$out/trace" --draws "$@" >"$out/stdout" 2>"$out/stderr"
  echo $? >"$out/status"
  set -e
  # The trace's path is the only thing allowed to differ in what it says.
  sed -i "s|$out|OUT|g" "$out/stderr"
}

runs=0
played=0  # runs that got as far as playing (a recording refuses other stages)
differing=()
for script in "${scripts[@]}"; do
  for stage in "${stage_args[@]}"; do
    for clock in "${clock_starts[@]}"; do
      for ghost in "" "--ghost=$script"; do
        args=(--clock-start "$clock")
        [[ -n "$stage" ]] && args+=("$stage")
        [[ -n "$ghost" ]] && args+=("$ghost")
        args+=("$script")
        run "$new_sim" "$work/new" "${args[@]}"
        run "$old_sim" "$work/old" "${args[@]}"
        runs=$((runs + 1))
        [[ $(cat "$work/new/status") == 0 ]] && played=$((played + 1))
        if ! diff -r -q "$work/new" "$work/old" >/dev/null; then
          differing+=("${args[*]}")
        fi
        rm -rf "$work/new" "$work/old"
      done
    done
  done
done

echo "$runs runs ($played played to the end of their script), ${#differing[@]} differing"
for args in "${differing[@]}"; do echo "differs: $args"; done
[[ ${#differing[@]} -eq 0 ]]
