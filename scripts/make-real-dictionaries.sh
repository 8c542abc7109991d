#!/usr/bin/env bash
# Builds the real dictionary as Debian's cmigemo-common builds its migemo-dict
# (skkdic's SKK-JISYO.L through skk2migemo.pl and optimize-dict.pl, then nkf),
# in each code, and a copy ten times its size whose nine added copies have
# their readings altered (a full-width digit appended), so that they are new
# readings that sort among the old ones.
#
#   scripts/make-real-dictionaries.sh FOLDER
#
# Writes FOLDER/real-{euc,sjis,jis,utf8}.dict and FOLDER/real10-{euc,sjis,jis,utf8}.dict;
# a second run with the same sources does nothing. Needs skkdic,
# cmigemo-common, nkf and gawk (scripts/bench.sh installs them).
set -euo pipefail
out=${1:?usage: make-real-dictionaries.sh FOLDER}
source=/usr/share/skk/SKK-JISYO.L
tools=/usr/share/cmigemo/tools
for need in "$source" "$tools/skk2migemo.pl" "$tools/optimize-dict.pl"; do
  [ -f "$need" ] || { echo "make-real-dictionaries: $need is missing (skkdic, cmigemo-common)" >&2; exit 1; }
done
for tool in nkf gawk perl; do
  command -v "$tool" >/dev/null || { echo "make-real-dictionaries: $tool is missing" >&2; exit 1; }
done
mkdir -p "$out"
[ -s "$out/real10-utf8.dict" ] && [ "$out/real10-utf8.dict" -nt "$source" ] && exit 0

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The EUC-JP text both files start from, as the update script pipes it to nkf;
# a fixed hash seed keeps the scripts' order of words the same from run to run.
export PERL_HASH_SEED=0 PERL_PERTURB_KEYS=0
perl "$tools/skk2migemo.pl" < "$source" | perl "$tools/optimize-dict.pl" > "$tmp/base"
LC_ALL=C gawk -F'\t' -v OFS='\t' '
  { line[NR] = $0 }
  END {
    for (k = 0; k < 10; k++)
      for (i = 1; i <= NR; i++) {
        if (k == 0) { print line[i]; continue }
        $0 = line[i]; $1 = $1 "\243" sprintf("%c", 176 + k); print
      }
  }' "$tmp/base" > "$tmp/base10"
for size in "" 10; do
  nkf -e < "$tmp/base$size" > "$out/real$size-euc.dict"
  nkf -s < "$tmp/base$size" > "$out/real$size-sjis.dict"
  nkf -j < "$tmp/base$size" > "$out/real$size-jis.dict"
  nkf -w < "$tmp/base$size" > "$out/real$size-utf8.dict"
done
ls -l "$out"/real*.dict
