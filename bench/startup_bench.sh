#!/usr/bin/env bash
# Start-up with a file beside start-up without one: `yomiku FILE` until the
# first page of the dictionary has been painted, beside `yomiku` until its
# empty window has been painted, as whole processes taking turns (the
# program exits there when YOMIKU_QUIT_WHEN_SHOWN is set). The files are the
# real dictionary in each code and its ten-fold copy (load_bench builds them).
# Needs a display: run it on a desktop or under xvfb-run.
#   bench/startup_bench.sh [build folder]      default: build-bench
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-bench"}
program="$build/src/app/yomiku"
data="$build/bench/real-dictionaries"
runs=${RUNS:-11}
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "startup_bench: no display; run it under xvfb-run" >&2
  exit 1
fi
if [ ! -x "$program" ] || [ ! -d "$data" ]; then
  echo "startup_bench: build $program and run load_bench once for $data" >&2
  exit 1
fi
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT

# Milliseconds of one run of the program with the given arguments.
one() {
  local start end
  start=$(date +%s%N)
  XDG_CONFIG_HOME="$settings" YOMIKU_QUIT_WHEN_SHOWN=1 timeout 60 "$program" "$@" >/dev/null 2>&1 ||
    { echo "startup_bench: $program $* did not end by itself" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

median() {
  sort -n | awk '{v[NR] = $1} END {printf "%.1f", v[int((NR + 1) / 2)] / 1000}'
}

one >/dev/null # the program's libraries into the cache
printf '%-18s %8s %8s %6s\n' file "with ms" "empty ms" x
for file in "$data"/real-*.dict "$data"/real10-*.dict; do
  with=()
  empty=()
  for ((i = 0; i < runs; ++i)); do
    with+=("$(one "$file")")
    empty+=("$(one)")
  done
  w=$(printf '%s\n' "${with[@]}" | median)
  e=$(printf '%s\n' "${empty[@]}" | median)
  awk -v f="$(basename "$file")" -v w="$w" -v e="$e" 'BEGIN {printf "%-18s %8s %8s %6.2f\n", f, w, e, w / e}'
done
