#!/usr/bin/env bash
# A bundled example in the window, the keypad's ENTER ending a line too:
# the plot's fixed pixels, status 0.
. "$(dirname "$0")/window_common.bash" "$@"

example="$src/examples/wall-corner/VARNFLD"
[ -f "$example" ] || example=$(ls "$src"/examples/*/VARNFLD 2>/dev/null | head -n 1)
[ -n "$example" ] || { echo "SKIP: no bundled example"; exit 77; }
run="$scratch/example" && mkdir -p "$run" && cp "$example" "$run/"
field=$run title_rows_of_plain_run
if start_program "$run"; then
  title_page_shown || fail "example: no title page"
  keys KP_Enter Return
  xdotool type --delay 60 0
  keys Return
  xdotool type --delay 60 0
  keys Return
  if wait_for 15 shot_shows frame_pixel 4 20 "$LIGHT_GREEN"; then
    cp "$shot.png" "$scratch/example-plot.png"
    expect_pixel frame_pixel 610 400 "$YELLOW" "example: SideFrame corner"
    expect_pixel frame_pixel 40 40 "$DARK_GREY" "example: GridFrame corner"
    expect_pixel frame_pixel 2 2 "$BACKGROUND" "example: background"
    frame_colours 536 304 24 16 | grep -qx '#55FF55' || fail "example: first legend row is not light green"
  else
    fail "example $example: the plot never appeared"
  fi
  keys Return
  await_end
  [ "$status" = 0 ] || fail "example: exit status $status, not 0: $(cat "$run/err")"
fi
verdict "bundled example in the window"
