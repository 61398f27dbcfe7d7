#!/usr/bin/env bash
# The C++ sources follow .clang-format: lists every file that does not.
#   format.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
format=$(command -v clang-format-14 || command -v clang-format) || { echo "no clang-format" >&2; exit 77; }
mapfile -d '' files < <(find src tests tools heatsolver \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) \
  -not -path '*/node_modules/*' -not -path 'tools/heatsolver/*' -print0 2>/dev/null | sort -z)
"$format" --dry-run -Werror "${files[@]}"
