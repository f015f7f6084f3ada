#!/usr/bin/env bash
# Reads the logs of pyoko-soak runs with different seeds and fails unless
# every stage was played to its clear by at least one of them: a soak that
# never reaches a goal leaves the far end of that stage and the clear
# sequence unchecked.
# usage: check-soak-clears.sh LOG...
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: $0 LOG..." >&2; exit 2; }

stages=$(cat "$@" | sed -n 's/^ *stage \([0-9]*\): .*/\1/p' | sort -un)
cleared=$(cat "$@" | sed -n 's/^ *stages cleared:\(.*\)/\1/p' | tr ' ' '\n' | grep -x '[0-9]\+' |
  sort -un || true)
[[ -n "$stages" ]] || { echo "check-soak-clears: no pyoko-soak tally in $*" >&2; exit 2; }

missing=()
for stage in $stages; do
  grep -qx "$stage" <<<"$cleared" || missing+=("$stage")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  list=$(IFS=,; echo "${missing[*]}")
  echo "pyoko-soak: between the seeds, never cleared: stage ${list//,/, stage }"
  exit 1
fi
echo "pyoko-soak: between the seeds, every stage was cleared ($(echo $cleared))"
