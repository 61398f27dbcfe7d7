#!/usr/bin/env bash
# The window's cost under a virtual X server (no GPU: Mesa's software
# rasteriser stands in for OpenGL), for each SDL renderer: the time from the
# start of the process to its first frame and the peak memory by then, as
# medians of alternating runs; then the CPU an idle window takes in 3 s and
# the peak memory of a whole window run. Needs a release build, Xvfb and
# xdotool.
#   tools/measure-window.sh [RUNS]   (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
build=build/release
prog=$(realpath "$build/varnplot")
probe=$(realpath "$build/first_frame_probe.so")
field=$(realpath examples/floor-slab)
scratch=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$scratch/display")"
unset WAYLAND_DISPLAY

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# renderer name, then the environment that chooses it
renderers=("software:SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0"
           "opengl:SDL_RENDER_DRIVER=opengl SDL_FRAMEBUFFER_ACCELERATION=1")
for ((i = 0; i < runs; i++)); do
  for r in "${renderers[@]}"; do
    name=${r%%:*}
    (cd "$field" && env ${r#*:} LD_PRELOAD="$probe" "$prog" --display=window 2>&1 >/dev/null) |
      sed -n 's/^first-frame \([0-9.]*\) ms, peak \([0-9]*\) KB$/\1 \2/p' >>"$scratch/$name"
  done
done
printf '%-9s %16s %12s\n' renderer "first frame, ms" "peak, MB"
for r in "${renderers[@]}"; do
  name=${r%%:*}
  ms=$(cut -d' ' -f1 "$scratch/$name" | median)
  kb=$(cut -d' ' -f2 "$scratch/$name" | median)
  printf "%-9s %16s %12.1f\n" "$name" "$ms" "$(awk -v kb="$kb" "BEGIN { print kb / 1024 }")"
done

# The program as it is: idle on the title page (the cursor blinks), then on
# the plot, and its peak memory over the whole run.
(cd "$field" && exec /usr/bin/time -f '%M' -o "$scratch/rss" "$prog" --display=window >/dev/null 2>&1) &
run=$!
for _ in $(seq 100); do
  wid=$(xdotool search --onlyvisible --name '^VARNPLOT' 2>/dev/null | head -n 1) && [ -n "$wid" ] && break
  sleep 0.1
done
pid=$(pgrep -n -f "^$prog --display=window")
sleep 1
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
a=$(ticks); sleep 3; b=$(ticks)
echo "idle title page: $(( (b - a) * 1000 / hz )) ms of CPU in 3 s"
xdotool windowfocus "$wid"
xdotool key --delay 100 Return Return 0 Return 0 Return
sleep 1
a=$(ticks); sleep 3; b=$(ticks)
echo "idle plot: $(( (b - a) * 1000 / hz )) ms of CPU in 3 s"
xdotool key Return
wait $run
echo "whole window run: peak $(( $(tail -n 1 "$scratch/rss") / 1024 )) MB"
