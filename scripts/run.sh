#!/usr/bin/env bash
# Builds the editor and starts it.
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
rm -f "$log"
trap - EXIT
exec "$root/build/src/app/yomiku"
