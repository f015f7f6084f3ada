#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the
# sanitizer stage (unit tests, soak and fuzzers under ASan/UBSan), then the
# whole suite of the normal build with CTest, then the web page played in
# headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cmake -S . -B build -DPYOKO_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
bash scripts/sanitize.sh
cd build
ctest --output-on-failure -j"$(nproc)"
cd ..
bash scripts/web.sh --test
