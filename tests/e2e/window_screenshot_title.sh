#!/usr/bin/env bash
# F12 in the window: the title says which picture was saved, by its whole
# path, for as long as the notice over the picture does, then it is the
# program's name again.
source "$(dirname "$0")/window_common.bash"
mkdir -p "$scratch/field" && cp "$src/examples/wall-corner/VARNFLD" "$scratch/field/" || exit 1

(cd "$scratch/field" && exec "$prog" --display=window 2>"$scratch/err") &
pid=$!
pids+=("$pid")
wait_for 20 find_window || { echo "FAIL: no window: $(cat "$scratch/err")"; exit 1; }
xdotool windowfocus "$wid" 2>/dev/null
title() { xdotool getwindowname "$wid" 2>/dev/null; }
title_is() { [ "$(title)" = "$1" ]; }

[ "$(title)" = VARNPLOT ] || fail "the window's title is '$(title)'"
xdotool key F12
wait_for 5 title_is "VARNPLOT - saved $(cd "$scratch/field" && pwd -P)/varnplot-001.png" ||
  fail "after F12 the title is '$(title)'"
[ -s "$scratch/field/varnplot-001.png" ] || fail "F12 saved nothing"
saved=$SECONDS
# The notice stands 2.5 s; the title goes with it.
wait_for 6 title_is VARNPLOT || fail "the title still says '$(title)'"
((SECONDS - saved >= 2)) || fail "the title went back after $((SECONDS - saved)) s, before the notice ended"

xdotool key ctrl+c
wait "$pid"; status=$?
pids=()
[ $status -eq 130 ] || fail "Ctrl-C: status $status"
verdict "window screenshot title"
