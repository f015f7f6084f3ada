#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPYOKO_BUILD_TESTS=OFF >/dev/null
cmake --build build --target pyoko pyoko_assets -j"$(nproc)"
exec build/pyoko
