#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian's packages.
# Only missing packages are installed; apt-get update runs first whenever
# anything is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  googletest libgtest-dev libbenchmark-dev
  libpng-dev zlib1g-dev libchafa-dev libsdl2-dev
  console-setup-linux
  tmux xvfb xdotool x11-apps imagemagick time python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
