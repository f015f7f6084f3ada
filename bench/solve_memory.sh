#!/usr/bin/env bash
# pyoko-solve's peak memory against its --max-memory bound: the search of
# every state on each built-in stage under the smallest bound the command
# line allows, which it reaches within its time, and the peak resident
# memory the system measured for the whole process. The peak must stay
# under the bound.
# Usage: bench/solve_memory.sh [BUILD_DIR] [MIB] (default build, 128)
set -euo pipefail
build=$(realpath "${1:-build}")
bound=${2:-128}
status=0
for stage in 1 2 3; do
  out=$(mktemp)
  /usr/bin/time -f '%M' -o "$out.time" "$build/pyoko-solve" --stage "$stage" --beam 0 \
    --max-memory "$bound" >"$out" 2>&1 || true
  peak_kib=$(tail -1 "$out.time")
  verdict=within
  if ((peak_kib > bound * 1024)); then
    verdict=OVER
    status=1
  fi
  printf 'stage %d: peak %.1f MiB, bound %d MiB: %s\n' "$stage" "$(echo "$peak_kib / 1024" | bc -l)" \
    "$bound" "$verdict"
  rm -f "$out" "$out.time"
done
exit $status
