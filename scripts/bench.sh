#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/) and runs them, each beside
# its peers; the real dictionary and its ten-fold copy are built from skkdic
# on first use (scripts/make-real-dictionaries.sh).
#   scripts/bench.sh [benchmark...]     default: load_bench save_bench jconvert_bench
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DYOMIKU_BUILD_BENCH=ON
benchmarks=("$@")
[ ${#benchmarks[@]} -gt 0 ] || benchmarks=(load_bench save_bench jconvert_bench)
for b in "${benchmarks[@]}"; do
  echo "== $b"
  "$build/bench/$b"
done
