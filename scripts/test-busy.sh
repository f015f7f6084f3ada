#!/usr/bin/env bash
# The CTest step of scripts/test.sh while stress-ng keeps four workers
# spinning on the processors, as a person compiling something else beside the
# tests would: every test must hold on a machine that is busy. Builds first,
# as the test command does; arguments go to ctest, for example
#   bash scripts/test-busy.sh -L window --repeat until-fail:3
# Prints how long the CTest step took.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cmake -S . -B build -DPYOKO_BUILD_TESTS=ON -DPYOKO_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"

# The time limit only matters if this script is killed before it can stop
# the load itself.
stress-ng --cpu 4 --timeout 4h --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null || true' EXIT

started=$(date +%s)
status=0
(cd build && ctest --output-on-failure -j"$(nproc)" "$@") || status=$?
echo "test-busy: CTest step took $(($(date +%s) - started)) s beside stress-ng --cpu 4" \
  "(load average then: $(cut -d' ' -f1-3 /proc/loadavg))"
exit "$status"
