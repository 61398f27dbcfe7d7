#!/usr/bin/env bash
# The layers of src/ depend one way only: every #include "..." between two
# folders must be an edge HACKING.md allows. Prints each include that is not,
# with the file and line, and fails if there is one.
#   layers.sh SOURCE_DIR
set -uo pipefail
src="$1/src"
# A folder, then the folders (bash patterns) whose headers it may include.
allowed=$(cat <<'RULES'
driver         driver fieldfile textscreens plot state platform/*
fieldfile      fieldfile state platform/io platform/screen
textscreens    textscreens state platform/io platform/screen
plot           plot state platform/io platform/screen
state          state
platform/hub        platform/hub platform/io platform/screen platform/recording platform/process
platform/io         platform/hub platform/io platform/screen platform/recording platform/process
platform/screen     platform/hub platform/io platform/screen platform/recording platform/process
platform/recording  platform/hub platform/io platform/screen platform/recording platform/process
platform/process    platform/hub platform/io platform/screen platform/recording platform/process
platform/display    platform/display platform/hub platform/io platform/screen platform/recording platform/process
platform/plain      platform/plain platform/display platform/hub platform/io platform/screen platform/recording platform/process
platform/terminal   platform/terminal platform/display platform/hub platform/io platform/screen platform/recording platform/process
platform/window     platform/window platform/display platform/hub platform/io platform/screen platform/recording platform/process
platform/web        platform/web platform/display platform/hub platform/io platform/screen platform/recording platform/process
RULES
)
declare -A rules
while read -r folder targets; do
  [ -n "$folder" ] && rules[$folder]=$targets
done <<<"$allowed"
bad=0
declare -A unruled
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  from=${rel%/*}
  if [ -z "${rules[$from]+set}" ]; then
    echo "$rel: the folder $from has no rule in tests/style/layers.sh"
    unruled[$rel]=1
    bad=1
  fi
done < <(find "$src" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
# One grep over the tree, not one a file: this runs with every test run.
while IFS=: read -r file line inc; do
  rel=${file#"$src"/}
  [ -z "${unruled[$rel]+set}" ] || continue
  from=${rel%/*}
  inc=${inc#*\"}
  inc=${inc%%\"*}
  case "$inc" in */*) to=${inc%/*} ;; *) continue ;; esac  # the folder's own header
  ok=0
  for t in ${rules[$from]}; do
    # shellcheck disable=SC2053
    [[ $to == $t ]] && ok=1 && break
  done
  # web_main.cpp is the page's entry point, as driver/main.cpp is the program's.
  [ "$rel" = platform/web/web_main.cpp ] && [ "$inc" = driver/run_program.h ] && ok=1
  if [ $ok = 0 ]; then
    echo "$rel:$line: includes $inc: $from may not depend on $to"
    bad=1
  fi
done < <(grep -rnH --include='*.cpp' --include='*.h' '^#include "' "$src" | LC_ALL=C sort -t: -k1,1 -k2,2n)
exit $bad
