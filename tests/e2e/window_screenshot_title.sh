#!/usr/bin/env bash
# F12 in the window: the title says which picture was saved for as long as
# the notice over the picture does, then it is the program's name again.
set -u
prog=$1 src=$2 scratch=$3
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
rm -rf "$scratch" && mkdir -p "$scratch/field" || exit 1
cp "$src/examples/wall-corner/VARNFLD" "$scratch/field/" || exit 1
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; kill $xvfb 2>/dev/null; wait 2>/dev/null' EXIT
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
wait_for 10 test -s "$scratch/display" || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$scratch/display")"
unset WAYLAND_DISPLAY

(cd "$scratch/field" && exec "$prog" --display=window 2>"$scratch/err") &
pid=$!
wid=""
find_window() { wid=$(xdotool search --onlyvisible --name '^VARNPLOT' 2>/dev/null | head -n 1); [ -n "$wid" ]; }
wait_for 20 find_window || { echo "FAIL: no window: $(cat "$scratch/err")"; exit 1; }
xdotool windowfocus "$wid" 2>/dev/null
title() { xdotool getwindowname "$wid" 2>/dev/null; }
title_is() { [ "$(title)" = "$1" ]; }

[ "$(title)" = VARNPLOT ] || fail "the window's title is '$(title)'"
xdotool key F12
wait_for 5 title_is 'VARNPLOT - saved varnplot-001.png' || fail "after F12 the title is '$(title)'"
[ -s "$scratch/field/varnplot-001.png" ] || fail "F12 saved nothing"
saved=$SECONDS
# The notice stands 2.5 s; the title goes with it.
wait_for 6 title_is VARNPLOT || fail "the title still says '$(title)'"
((SECONDS - saved >= 2)) || fail "the title went back after $((SECONDS - saved)) s, before the notice ended"

xdotool key ctrl+c
wait $pid; status=$?
pid=""
[ $status -eq 130 ] || fail "Ctrl-C: status $status"
[ $failures -eq 0 ] && echo "window screenshot title: all checks passed"
exit $((failures > 0))
