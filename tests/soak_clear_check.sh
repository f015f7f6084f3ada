#!/usr/bin/env bash
# A soak too short to reach any goal must fail the clear check, naming every
# stage, or the check in scripts/sanitize.sh could never catch anything.
# usage: soak_clear_check.sh PYOKO_SOAK CHECK_SCRIPT
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$1" --passes 20000 --seed 1 >"$log" || { echo "pyoko-soak failed"; exit 1; }
verdict=$(bash "$2" "$log")
status=$?
echo "$verdict (status $status)"
[[ $status -eq 1 && $verdict == *"never cleared: stage 1, stage 2, stage 3" ]]
