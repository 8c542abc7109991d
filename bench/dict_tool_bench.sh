#!/usr/bin/env bash
# yomiku-dict's commands, each beside its peer in the same run (farm-bench
# runs the two in turn and takes the ratio pair by pair; whole processes,
# start-up included):
#
#   from-skk SKK-JISYO.L        skk2migemo.pl < SKK-JISYO.L | optimize-dict.pl
#   merge A B                   cat A B | optimize-dict.pl
#   check A                     LC_ALL=C grep -c TAB TAB A (one pass over the bytes)
#
# on SKK's large dictionary (skkdic), the Debian migemo-dict built from it and
# the 200,000-entry generated dictionary. Peak memory is printed beside the
# input's bytes.
#
#   bench/dict_tool_bench.sh [build folder with -DYOMIKU_BUILD_BENCH=ON]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-bench"}
tool="$build/src/cli/yomiku-dict"
scripts=/usr/share/cmigemo/tools
skk=/usr/share/skk/SKK-JISYO.L
system=/usr/share/cmigemo/euc-jp/migemo-dict
for need in "$tool" "$build/bench/make_dictionary" "$scripts/optimize-dict.pl" "$skk" "$system"; do
  [ -e "$need" ] || { echo "dict_tool_bench: $need is missing" >&2; exit 1; }
done
command -v farm-bench >/dev/null || { echo "dict_tool_bench: needs farm-bench" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_dictionary" "$work/generated" --code euc --break lf >/dev/null
"$build/bench/make_dictionary" "$work/shuffled" --code euc --break lf --shuffled \
  --entries 150000 >/dev/null

bench() {
  echo
  echo "== $1 (input $(cat "${@:4}" | wc -c) bytes)"
  farm-bench -n 7 --timeout 600 --vs "$3" -- $2
}

bench "from-skk on SKK-JISYO.L" "$tool from-skk $skk -o $work/out" \
  "sh -c 'perl $scripts/skk2migemo.pl < $skk | perl $scripts/optimize-dict.pl > $work/peer'" "$skk"
bench "merge of Debian's migemo-dict and the generated one" \
  "$tool merge $system $work/generated -o $work/out" \
  "sh -c 'cat $system $work/generated | perl $scripts/optimize-dict.pl > $work/peer'" \
  "$system" "$work/generated"
bench "merge of the generated one and another, shuffled" \
  "$tool merge $work/generated $work/shuffled -o $work/out" \
  "sh -c 'cat $work/generated $work/shuffled | perl $scripts/optimize-dict.pl > $work/peer'" \
  "$work/generated" "$work/shuffled"
# check exits 1 on the generated file's problems, which farm-bench reports.
bench "check of the generated one" "sh -c 'exec $tool check $work/generated > /dev/null'" \
  "sh -c 'LC_ALL=C grep -c \"\$(printf \"\\t\\t\")\" $work/generated > /dev/null'" \
  "$work/generated"
bench "check of Debian's migemo-dict" "sh -c 'exec $tool check $system > /dev/null'" \
  "sh -c 'LC_ALL=C grep -c \"\$(printf \"\\t\\t\")\" $system > /dev/null'" "$system"
