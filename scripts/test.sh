#!/usr/bin/env bash
# Installs what is missing, checks the formatting (fails fast), builds
# everything with warnings as errors, runs clang-tidy, then every test: first
# the sanitizer stage (unit tests, soak and fuzzers under ASan/UBSan), then
# the whole suite of the normal build with CTest, then the web page played in
# headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
bash scripts/check-format.sh
cmake -S . -B build -DPYOKO_BUILD_TESTS=ON -DPYOKO_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
bash scripts/check-tidy.sh build
bash scripts/sanitize.sh
cd build
ctest --output-on-failure -j"$(nproc)"
cd ..
bash scripts/web.sh --test
