#!/usr/bin/env bash
# yomiku-dict's commands, each beside its peer in the same run (hyperfine
# runs both, whole processes, start-up included; it prints how many times
# faster the first is):
#
#   from-skk SKK-JISYO.L         skk2migemo.pl < SKK-JISYO.L | optimize-dict.pl
#   from-skk of the generated dictionary written in SKK's form, the same peer
#   merge A B                    cat A B | optimize-dict.pl
#   check A                      LC_ALL=C grep -c TAB TAB A (one pass over the bytes)
#
# on SKK's large dictionary (skkdic), the Debian migemo-dict built from it and
# the 200,000-entry generated dictionary. The tool writes to standard output as
# the peers do; "-o" (which syncs the file before it replaces the old one) is
# timed beside it. Then each command's peak memory beside its input's bytes:
# the whole process's (/usr/bin/time) and, from dict_tool_heap, the heap alone.
#
#   bench/dict_tool_bench.sh [build folder with -DYOMIKU_BUILD_BENCH=ON]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-bench"}
tool="$build/src/cli/yomiku-dict"
heap="$build/bench/dict_tool_heap"
scripts=/usr/share/cmigemo/tools
skk=/usr/share/skk/SKK-JISYO.L
system=/usr/share/cmigemo/euc-jp/migemo-dict
for need in "$tool" "$heap" "$build/bench/make_dictionary" "$scripts/optimize-dict.pl" "$skk" \
  "$system" /usr/bin/time; do
  [ -e "$need" ] || { echo "dict_tool_bench: $need is missing" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "dict_tool_bench: needs hyperfine" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_dictionary" "$work/generated" --code euc --break lf >/dev/null
"$build/bench/make_dictionary" "$work/shuffled" --code euc --break lf --shuffled \
  --entries 150000 >/dev/null
# The generated entries as SKK lines: "reading /word/word/".
LC_ALL=C awk -F'\t' '{ printf "%s /", $1; for (i = 2; i <= NF; i++) printf "%s/", $i; print "" }' \
  "$work/generated" >"$work/generated.skk"
toskk="perl $scripts/skk2migemo.pl"
optimize="perl $scripts/optimize-dict.pl"

timed() {
  echo
  echo "== $1"
  shift
  hyperfine -N --style basic --warmup 1 --runs "${RUNS:-7}" "$@" 2>&1 |
    grep -E 'Time|Range|Summary|faster|±' || true
}

timed "from-skk on SKK-JISYO.L ($(wc -c <"$skk") bytes)" \
  -n yomiku-dict "sh -c 'exec $tool from-skk $skk > $work/out'" \
  -n "yomiku-dict -o" "$tool from-skk $skk -o $work/out" \
  -n peer "sh -c '$toskk < $skk | $optimize > $work/peer'"
timed "from-skk on the generated one in SKK's form ($(wc -c <"$work/generated.skk") bytes)" \
  -n yomiku-dict "sh -c 'exec $tool from-skk $work/generated.skk > $work/out'" \
  -n "yomiku-dict -o" "$tool from-skk $work/generated.skk -o $work/out" \
  -n peer "sh -c '$toskk < $work/generated.skk | $optimize > $work/peer'"
timed "merge of Debian's migemo-dict and the generated one ($(cat "$system" "$work/generated" | wc -c) bytes)" \
  -n yomiku-dict "sh -c 'exec $tool merge $system $work/generated > $work/out'" \
  -n "yomiku-dict -o" "$tool merge $system $work/generated -o $work/out" \
  -n peer "sh -c 'cat $system $work/generated | $optimize > $work/peer'"
timed "merge of the generated one and another, shuffled ($(cat "$work/generated" "$work/shuffled" | wc -c) bytes)" \
  -n yomiku-dict "sh -c 'exec $tool merge $work/generated $work/shuffled > $work/out'" \
  -n "yomiku-dict -o" "$tool merge $work/generated $work/shuffled -o $work/out" \
  -n peer "sh -c 'cat $work/generated $work/shuffled | $optimize > $work/peer'"
# check exits 1 on the generated file's problems, grep 1 on finding none.
timed "check of the generated one ($(wc -c <"$work/generated") bytes)" -i \
  -n yomiku-dict "sh -c 'exec $tool check $work/generated > /dev/null'" \
  -n grep "sh -c 'LC_ALL=C exec grep -c \"\$(printf \"\\t\\t\")\" $work/generated > /dev/null'"
utf8=/usr/share/cmigemo/utf-8/migemo-dict
if [ -e "$utf8" ]; then
  timed "check of Debian's UTF-8 migemo-dict ($(wc -c <"$utf8") bytes)" -i \
    -n yomiku-dict "sh -c 'exec $tool check $utf8 > /dev/null'" \
    -n grep "sh -c 'LC_ALL=C exec grep -c \"\$(printf \"\\t\\t\")\" $utf8 > /dev/null'"
fi

echo
echo "== peak memory over the input's bytes (process: /usr/bin/time; heap: dict_tool_heap)"
peak() {
  local what=$1
  shift
  local bytes=0 arg kib held
  for arg in "$@"; do [ -f "$arg" ] && bytes=$((bytes + $(wc -c <"$arg"))); done
  # check exits 1 when it finds problems.
  kib=$( (/usr/bin/time -f %M "$tool" "$@" >/dev/null) 2>&1 | tail -1) || true
  held=$( ("$heap" "$@" >/dev/null) 2>&1 | sed -n 's/^heap peak \([0-9]*\) bytes.*/\1/p') || true
  printf '%-28s input %9d  process %9d (%.2fx)  heap %9d (%.2fx)\n' "$what" "$bytes" \
    $((kib * 1024)) "$(echo "$kib * 1024 / $bytes" | bc -l)" "$held" \
    "$(echo "$held / $bytes" | bc -l)"
}
peak "from-skk SKK-JISYO.L" from-skk "$skk"
peak "from-skk generated (SKK)" from-skk "$work/generated.skk"
peak "merge Debian + generated" merge "$system" "$work/generated"
peak "merge generated + shuffled" merge "$work/generated" "$work/shuffled"
peak "diff Debian generated" diff "$system" "$work/generated"
peak "check generated" check "$work/generated"
peak "convert generated" convert "$work/generated"
peak "convert Debian" convert "$system"
