#!/usr/bin/env bash
# Fails, naming the lines, when a C++ file of the tree differs from what
# clang-format makes of it with the repository's .clang-format. Fix with
#   clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | grep -E '^(src|tools|tests|bench|fuzz)/')
clang-format --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files formatted"
