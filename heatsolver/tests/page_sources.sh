#!/usr/bin/env bash
# The library's portable sources compile for the page: each one by em++,
# as C++20 with the page's exceptions and this project's warnings as errors.
# The header-only libraries are handed over as folders of their own, so that
# em++ never sees the host's system headers beside them.
#
#   page_sources.sh ROOT SCRATCH DEFINITION... -- LIBRARY_FOLDER... -- SOURCE...
#
# Skipped (77) where emscripten is not installed (tools/bootstrap.sh web),
# except under CI, where that is a failure.
set -euo pipefail
root=$1 scratch=$2
shift 2
definitions=() folders=() sources=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do definitions+=("-D$1"); shift; done
shift
while [ $# -gt 0 ] && [ "$1" != -- ]; do folders+=("$1"); shift; done
shift
sources=("$@")

if ! command -v em++ >/dev/null; then
  if [ -n "${CI:-}" ]; then
    echo "FAILED: em++ is not installed (tools/bootstrap.sh web installs it)" >&2
    exit 1
  fi
  echo "SKIPPED: em++ is not installed (tools/bootstrap.sh web installs it)" >&2
  exit 77
fi
# emscripten's tools need acorn, which Debian keeps where node does not look.
for dir in /usr/share/nodejs /usr/lib/nodejs; do
  [ -d "$dir/acorn" ] && export NODE_PATH="$dir${NODE_PATH:+:$NODE_PATH}"
done

rm -rf "$scratch"
mkdir -p "$scratch/include" "$scratch/objects"
for folder in "${folders[@]}"; do
  ln -s "$folder" "$scratch/include/$(basename "$folder")"
done

export root scratch
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -I{} bash -c '
    source=$1; shift
    object="$scratch/objects/$(basename "$source" .cpp).o"
    em++ -std=c++20 -fexceptions -Wall -Wextra -Wpedantic -Werror "$@" \
         -I"$root" -isystem "$scratch/include" -c "$root/heatsolver/$source" -o "$object" ||
      { echo "FAILED: $source does not compile for the page" >&2; exit 255; }' _ {} "${definitions[@]}"
echo "all ${#sources[@]} portable sources compile with em++"
