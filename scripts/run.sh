#!/usr/bin/env bash
# Builds the editor and starts it on FILE; without one, on a sample dictionary
# built on the first run from Debian's SKK dictionary with Migemo's own
# scripts, as Debian builds its migemo-dict, into build/sample/migemo-dict (a
# copy of its own, so that nothing of the system is touched).
#   scripts/run.sh [FILE] [options of yomiku...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "yomiku: building in build/ ..." >&2
if ! "$root/scripts/build.sh" "$root/build" >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "yomiku: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it on a desktop or under xvfb-run." >&2
  exit 1
fi

if [ $# -eq 0 ]; then
  sample="$root/build/sample/migemo-dict"
  if [ ! -s "$sample" ]; then
    skk=/usr/share/skk/SKK-JISYO.L
    tools=/usr/share/cmigemo/tools
    echo "yomiku: making the sample dictionary build/sample/migemo-dict from $skk ..." >&2
    mkdir -p "$(dirname "$sample")"
    # Written beside it and renamed once complete, so that a run broken off
    # part-way does not leave half a dictionary to be taken for the sample.
    perl "$tools/skk2migemo.pl" <"$skk" | perl "$tools/optimize-dict.pl" >"$sample.part"
    mv "$sample.part" "$sample"
  fi
  set -- "$sample"
fi
rm -f "$log"
trap - EXIT
exec "$root/build/src/app/yomiku" "$@"
