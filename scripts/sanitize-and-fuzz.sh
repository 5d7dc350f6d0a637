#!/usr/bin/env bash
# Runs every test once more in a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer, then builds the libFuzzer targets, replays
# their corpus and fuzzes each for a bounded time (HARLUNE_FUZZ_SECONDS per
# target, default 90; both run at once). Installs what is missing first.
# A crash input found is left in build-asan/fuzz-crashes/; copy it into
# fuzz/corpus/<target>/ to keep it as a regression case.
# Usage: sanitize-and-fuzz.sh [sanitize|fuzz], one part alone; CI fuzzes
# while the package is tried.
set -euo pipefail
cd "$(dirname "$0")/.."
part=${1:-both}
case $part in
  both | sanitize | fuzz) ;;
  *)
    echo "Usage: $0 [sanitize|fuzz]" >&2
    exit 2
    ;;
esac
source scripts/packages.sh
bash scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${SANITIZE_PACKAGES[@]}"

seconds=${HARLUNE_FUZZ_SECONDS:-90}
jobs=$(nproc)
targets=(copy convert archive source plan)
# The window and its tests are left out: GTK and its libraries keep memory
# for the life of the process, which LeakSanitizer reports as leaks.
# Without them there is nothing here to build that does not run.
# The fuzz targets share the tree: the libraries they cover carry the
# fuzzer's coverage hooks in the tests' build too, which costs the tests
# little and spares compiling those libraries a second time.
# -O1, as the sanitizers' authors advise, and line tables rather than full
# debugging information: a report still names each frame's function, file
# and line, and the tree builds in a good deal less time.
optimized="-O1 -gline-tables-only -DNDEBUG"
clang_build=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$optimized" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimized"
  -DHARLUNE_SANITIZE=ON -DHARLUNE_BENCHMARKS=OFF -DHARLUNE_WINDOW=OFF -DHARLUNE_FUZZ=ON)
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Stack traces name functions and lines rather than addresses.
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

if [ "$part" != fuzz ]; then
  echo "== Every test under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan)"
  cmake -S . -B build-asan "${clang_build[@]}" > /dev/null
  cmake --build build-asan -j "$jobs"
  ctest --test-dir build-asan -j "$jobs" --output-on-failure
fi
[ "$part" = sanitize ] && exit 0

echo "== Fuzz targets (build-asan/fuzz)"
cmake -S . -B build-asan "${clang_build[@]}" > /dev/null
cmake --build build-asan -j "$jobs" --target fuzz-seeds "${targets[@]/#/fuzz_}"
rm -rf build-asan/fuzz-crashes build-asan/fuzz-logs
mkdir -p build-asan/fuzz-crashes build-asan/fuzz-logs

corpus_of() {
  local folders=(build-asan/fuzz/seeds)
  [ -d "fuzz/corpus/$1" ] && folders+=("fuzz/corpus/$1")
  echo "${folders[@]}"
}

for target in "${targets[@]}"; do
  # shellcheck disable=SC2046
  inputs=$(find $(corpus_of "$target") -type f | sort)
  echo "-- replaying $(echo "$inputs" | wc -l) inputs through fuzz_$target"
  # shellcheck disable=SC2086
  build-asan/fuzz/fuzz_"$target" $inputs > "build-asan/fuzz-logs/replay-$target.log" 2>&1 ||
    { cat "build-asan/fuzz-logs/replay-$target.log"; exit 1; }
done

echo "-- fuzzing ${targets[*]} for ${seconds} s each, at once"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "build-asan/fuzz-corpus/$target"
  # shellcheck disable=SC2046
  build-asan/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="build-asan/fuzz-crashes/$target-" "build-asan/fuzz-corpus/$target" $(corpus_of "$target") \
    > "build-asan/fuzz-logs/fuzz-$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build-asan/fuzz-logs/fuzz-$target.log")
    echo "fuzz_$target: $runs inputs in $seconds s, no fault found"
  else
    failed=1
    echo "fuzz_$target FOUND A FAULT:"
    tail -n 60 "build-asan/fuzz-logs/fuzz-$target.log"
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "Crash inputs: $(ls build-asan/fuzz-crashes); keep each in fuzz/corpus/<target>/ once fixed."
  exit 1
fi
