#!/usr/bin/env bash
# The sanitizer stage of the tests: the unit tests and a long random soak of
# the frame loop under AddressSanitizer and UndefinedBehaviorSanitizer, then
# each libFuzzer target for a bounded time from its seed corpus. Any finding
# fails the run. Each stage prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
# Fewer soak passes may leave a stage never cleared, which fails the stage.
soak_passes=${PYOKO_SOAK_PASSES:-2000000}
fuzz_seconds=${PYOKO_FUZZ_SECONDS:-90}
fuzz_targets=(fuzz_frame_loop fuzz_sim_script fuzz_stage_text fuzz_stage_link
  fuzz_exchange_request)
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

stage_start=$SECONDS
took() { echo "== $1: $((SECONDS - stage_start)) s"; stage_start=$SECONDS; }

cmake -S . -B build-asan -DPYOKO_SANITIZE=ON -DPYOKO_BUILD_TESTS=ON -DPYOKO_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
took "sanitizer build"
# Tests too slow instrumented (slow), driving the real window (window) or
# packaging the game (packaging) run in the normal build only.
(cd build-asan && ctest --output-on-failure -j"$jobs" -LE "slow|window|packaging")
took "unit tests under the sanitizers"

# Two seeds side by side, one per core: between them every stage must be
# played to its clear, or the far ends and the clear sequence go unsoaked.
pids=()
for seed in 1 2; do
  (cd assets && "$root/build-asan/pyoko-soak" --passes "$soak_passes" --seed "$seed") \
    >"$work/soak-$seed.log" 2>&1 &
  pids+=($!)
done
failed=0
for index in "${!pids[@]}"; do
  wait "${pids[$index]}" || failed=1
  cat "$work/soak-$((index + 1)).log"
done
[[ $failed -eq 0 ]] || { echo "pyoko-soak found a fault (see above)"; exit 1; }
bash scripts/check-soak-clears.sh "$work"/soak-*.log
took "soak, 2 x $soak_passes passes"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DPYOKO_BUILD_FUZZERS=ON -DPYOKO_BUILD_TESTS=OFF \
  >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${fuzz_targets[@]}"
took "fuzzer build"

# The corpus is copied so that what the fuzzers learn stays out of the
# repository; a crashing input is kept in build-fuzz/findings to reproduce.
mkdir -p build-fuzz/findings
pids=()
for target in "${fuzz_targets[@]}"; do
  cp -r "fuzz/corpus/$target" "$work/$target"
  # A target's dictionary names the words of its format the fuzzer would
  # hardly make up byte by byte.
  dictionary=()
  [[ -f fuzz/$target.dict ]] && dictionary=(-dict="$root/fuzz/$target.dict")
  (cd assets && "$root/build-fuzz/fuzz/$target" -max_total_time="$fuzz_seconds" \
    -print_final_stats=1 -artifact_prefix="$root/build-fuzz/findings/$target-" \
    "${dictionary[@]}" "$work/$target") >"$work/$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for index in "${!pids[@]}"; do
  target=${fuzz_targets[$index]}
  if wait "${pids[$index]}"; then
    echo "$target: $(grep -E 'number_of_executed_units|average_exec_per_sec' "$work/$target.log" |
      tr -s ' ' | tr '\n' ' ')"
  else
    failed=1
    tail -n 60 "$work/$target.log"
    echo "$target found a fault; reproduce from assets/ with" \
      "build-fuzz/fuzz/$target build-fuzz/findings/$target-*"
  fi
done
[[ $failed -eq 0 ]] || exit 1
took "fuzzing, ${fuzz_seconds} s per target"
