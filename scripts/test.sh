#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the
# sanitizer stage (unit tests, soak and fuzzers under ASan/UBSan), then the
# whole suite of the normal build, whose CTest summary closes the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cmake -S . -B build -DPYOKO_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
bash scripts/sanitize.sh
cd build
ctest --output-on-failure -j"$(nproc)"
