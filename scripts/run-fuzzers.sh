#!/usr/bin/env bash
# Builds every libFuzzer target with clang 16 in build-fuzz/ and runs each for the
# given number of seconds (default 60) on a scratch copy of its seed corpus
# fuzz/corpus/<name>/. Fails when a target crashes or breaks one of its checks;
# the input that did it is kept in build-fuzz/artifacts/<name>/.
#
#   scripts/run-fuzzers.sh [seconds]
#
# Environment: FUZZ_JOBS (parallel processes per target through libFuzzer's
# -fork, default 1) and FUZZ_ARGS (more libFuzzer options, such as -max_len=4096).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build=build-fuzz

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DYOMIKU_BUILD_FUZZ=ON -DYOMIKU_BUILD_GUI=OFF -DYOMIKU_BUILD_TESTS=OFF -DYOMIKU_BUILD_BENCH=OFF
mapfile -t lines < "$build/fuzzers.txt"
targets=()
for line in "${lines[@]}"; do
  [ -n "$line" ] && targets+=("${line%%$'\t'*}")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzzers: no fuzz targets found" >&2
  exit 1
fi
cmake --build "$build" --target "${targets[@]}"

parallel=()
if [ "${FUZZ_JOBS:-1}" -gt 1 ]; then
  parallel=(-fork="$FUZZ_JOBS")
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for line in "${lines[@]}"; do
  [ -n "$line" ] || continue
  name="${line%%$'\t'*}"
  exe="${line#*$'\t'}"
  corpus="$scratch/$name"
  artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "fuzz/corpus/$name" ]; then
    cp -R "fuzz/corpus/$name/." "$corpus/"
  fi
  echo "run-fuzzers: $name for ${seconds}s"
  # shellcheck disable=SC2086
  if ! "$exe" -max_total_time="$seconds" "${parallel[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/" ${FUZZ_ARGS:-} "$corpus"; then
    echo "run-fuzzers: $name failed; the input is in $artifacts/" >&2
    status=1
  fi
done
exit $status
