#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing yomiku need,
# and only those that are missing, so that a second run costs nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  # The peers of the UTF-8 validation benchmark.
  libsimdjson-dev libutfcpp-dev
  clang-16 libclang-rt-16-dev clang-format
  fonts-ipafont-gothic fonts-ipafont-mincho
  xvfb xauth shared-mime-info
  # The sample dictionary of scripts/run.sh and the benchmarks' real one:
  # SKK's dictionary and Migemo's scripts that turn it into a migemo-dict;
  # yomiku-dict's tests compare against those scripts on these and on
  # skkdic-extra's dictionaries.
  skkdic skkdic-extra cmigemo-common perl
  # The benchmarks' peer gawk, and nkf, which turns the real dictionary into
  # each code as Debian's cmigemo-common does.
  gawk nkf
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "yomiku: the packages ${missing[*]} are missing; install them as root or install sudo." >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
