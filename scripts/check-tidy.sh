#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over the game's sources and tools
# with the compile commands of a configured build folder; any finding fails.
# usage: check-tidy.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[[ -f $build/compile_commands.json ]] || { echo "no $build/compile_commands.json: configure first"; exit 1; }
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'tools/*.cpp')
# -Wno-error: the compiler's own warnings are the build's business.
run-clang-tidy -quiet -p "$build" -j "$(nproc)" -extra-arg=-Wno-error "${files[@]/#/$PWD/}" \
  >"$build/clang-tidy.log" 2>&1 || { grep -E "(warning|error):" -A3 "$build/clang-tidy.log"; echo "clang-tidy: findings above (log: $build/clang-tidy.log)"; exit 1; }
echo "clang-tidy: ${#files[@]} files clean"
