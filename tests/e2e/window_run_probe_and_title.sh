#!/usr/bin/env bash
# The window names the field and reads it at the pointer: the title reads
# VARNPLOT — TITLE once the plot is drawn, and with the pointer at a cell's
# centre that cell's temperature, row, column and code follow in the title
# and in the bar below the picture. None of it is in an F12 picture, which
# equals the native snapshot; no CPU is spent while the pointer stands still.
. "$(dirname "$0")/window_common.bash" "$@"

title() { xdotool getwindowname "$wid" 2>/dev/null; }
title_is() { [ "$(title)" = "$1" ]; }
# What the field file holds for cell (i, j), as window_common.bash writes it.
cell_temperature() {
  awk -v i="$1" -v j="$2" 'BEGIN { t = -20 + 40 * ((i - 1) + (j - 2)) / 33; if (t > 20) t = 20;
    s = sprintf("%.1f", t); if (s == "-0.0") s = "0.0"; print s }'
}
cell_code() { if (( $1 <= 6 || $2 >= 15 )); then echo 1; else echo 2; fi; }
# The pointer onto the centre of cell (i, j) of the picture.
point_at_cell() {
  geometry
  xdotool mousemove --window "$wid" $(( OX + (50 + 20 * ($1 - 1)) * S + S / 2 )) \
    $(( OY + (50 + 20 * ($2 - 1)) * S + S / 2 ))
}
bar_colours() {
  geometry
  convert "$shot.png" -crop "$(( 640 * S ))x24+$OX+$(( OY + 480 * S ))" +repage -format %c histogram:info: |
    grep -o '#[0-9A-F]\{6\}' | sort -u
}

if start_program "$field" --snapshot-dir "$field/snaps"; then
  [ "$(title)" = VARNPLOT ] || fail "before the plot the title is '$(title)'"
  keys Return Return
  xdotool type --delay 60 1
  keys Return
  xdotool type --delay 60 0
  keys Return
  if wait_for 15 shot_shows frame_pixel 4 20 "$LIGHT_GREEN"; then
    named='VARNPLOT — HEADER ONE'
    # A pointer resting elsewhere in the window gives no reading.
    xdotool mousemove --window "$wid" 2 2
    wait_for 5 title_is "$named" || fail "the plot's title is '$(title)', not '$named'"
    for cell in "1 1" "7 5" "12 9" "6 15" "20 20"; do
      set -- $cell
      want="$named — t = $(cell_temperature "$1" "$2") °C, строка $2, столбец $1, код $(cell_code "$1" "$2")"
      point_at_cell "$1" "$2"
      wait_for 5 title_is "$want" || fail "cell ($1, $2): the title is '$(title)', not '$want'"
    done
    # The readout stands in the bar below the picture, in light grey.
    wait_for 5 eval 'take_shot && bar_colours | grep -qx "#AAAAAA"' ||
      fail "no readout in the bar below the picture: $(bar_colours | tr '\n' ' ')"
    cp "$shot.png" "$scratch/probe.png"
    idle_from "$pid"
    expect_idle_since "$pid" 2 50 "the pointer standing still over the plot"

    # F12 with the pointer over the plot: the screen alone, as the snapshot.
    keys F12
    wait_for 10 identify "$field/varnplot-001.png" >/dev/null 2>&1 || fail "F12 saved no picture"
    snapshot=$(ls "$field/snaps"/*.png 2>/dev/null | tail -n 1)
    same=$(compare -metric AE "$field/varnplot-001.png" "$snapshot" null: 2>&1)
    [ "$same" = 0 ] || fail "the F12 picture differs from the snapshot $snapshot in $same pixels"

    # Off the field, the title names the field alone again.
    xdotool mousemove --window "$wid" 2 2
    wait_for 6 title_is "$named" || fail "off the field the title is '$(title)'"
  else
    fail "the plot never appeared"
  fi
  keys Return
  await_end
  [ "$status" = 0 ] || fail "exit status $status, not 0: $(cat "$field/err")"
fi
verdict "probe and title in the window"
