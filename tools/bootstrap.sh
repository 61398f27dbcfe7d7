#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian's packages.
# Only missing packages are installed; apt-get update runs first whenever
# anything is missing.
#
#   tools/bootstrap.sh run      what building and running both programs
#                               needs (tools/run-example.sh): compiler,
#                               CMake, the libraries of the program and its
#                               modules, the font, and what varn-heatsolver
#                               is built from (Eigen, JSON, fast_float, fmt)
#   tools/bootstrap.sh          the native build and all its tests (CI):
#                               the above and the test tools, clang for the
#                               fuzz targets, the package checks
#   tools/bootstrap.sh web      the web page: emscripten, and node-acorn for
#                               its JavaScript optimiser, npm for the tests
#   tools/bootstrap.sh browser  headless Chromium for the page's tests
set -euo pipefail

run=(
  g++ cmake ninja-build pkg-config
  libeigen3-dev nlohmann-json3-dev libfast-float-dev libfmt-dev
  libpng-dev zlib1g-dev libchafa-dev libsdl2-dev
  console-setup-linux
)
case "${1:-native}" in
run) packages=("${run[@]}") ;;
native)
  packages=(
    "${run[@]}"
    googletest libgtest-dev libbenchmark-dev
    tmux screen xvfb xdotool x11-apps imagemagick time python3
    dpkg-dev file man-db
    lintian desktop-file-utils appstream shared-mime-info libglib2.0-bin librsvg2-bin
    clang libclang-rt-14-dev clang-format clang-tidy
    hyperfine gnuplot-nox
  )
  ;;
web)
  packages=(emscripten node-acorn nodejs)
  command -v npm >/dev/null || packages+=(npm)
  ;;
browser) packages=(chromium) ;;
*) echo "usage: tools/bootstrap.sh [run|native|web|browser]" >&2; exit 2 ;;
esac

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
