#!/usr/bin/env bash
# Installs what is missing, builds the web page and pyoko-exchange, and runs
# the whole site: the page and the stage exchange's API on
# http://127.0.0.1:8080/ (arguments go to pyoko-exchange, e.g. --listen).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/web.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPYOKO_BUILD_TESTS=OFF >/dev/null
cmake --build build --target pyoko-exchange -j"$(nproc)"
exec build/pyoko-exchange --page build-web/page "$@"
