#!/usr/bin/env bash
# A whole run in the window, every wait typed into it: the title page's
# pixels and its blinking cursor, F12 pictures and the typed letters in
# them, the dialogue with a Backspace, the plot's pixels, the picture
# centred at scale 1 in a smaller window, little CPU while waiting, status 0.
. "$(dirname "$0")/window_common.bash" "$@"
printf 'not a picture\n' >"$field/varnplot-001.png"

if start_program "$field" --snapshot-dir "$field/snaps"; then
  # The title page: the brown bar of row 17, the light grey cell that
  # wrapped to row 23, the light green first line.
  page="$field/snaps/001.txt"
  wait_for 10 test -s "$page"
  title_rows "$page"
  wait_for 10 shot_shows text_pixel 140 $(( 264 + shift_rows )) "$BROWN" || fail "title page: no brown bar at row 17"
  idle_from "$pid"
  cp "$shot.png" "$scratch/title.png"
  geometry
  [ "$S" -ge 1 ] || fail "title page: the window is smaller than the screen ($W x $H)"
  expect_pixel text_pixel 4 $(( 360 + shift_rows )) "$LIGHT_GREY" "title page: the wrapped cell at row 23, column 1"
  expect_pixel text_pixel 636 $(( 344 + shift_rows )) "$LIGHT_GREY" "title page: the version line's last blank"
  expect_pixel text_pixel 300 $(( 120 + shift_rows )) "$BLACK" "title page: background"
  text_colours 208 $(( 48 + shift_rows )) 192 16 | grep -qx '#55FF55' ||
    fail "title page: the department line is not light green"
  # The cursor blinks in the text colour of its cell, below the prompt.
  cursor_y=$(( prompt * 16 + 15 ))
  wait_for 3 text_pixel_now_is 4 $cursor_y "$LIGHT_GREY" || fail "title page: the cursor never shows"
  wait_for 3 text_pixel_now_is 4 $cursor_y "$BLACK" || fail "title page: the cursor never blinks off"
  # The text page redraws for the blink some four times a second, which
  # costs little with a graphics card, more with the software rasteriser of
  # a virtual X server.
  expect_idle_since "$pid" 2 400 "title page"

  # F12 pictures the screen into the next free name; typed letters are
  # echoed, Backspace takes them back, characters CP866 lacks are dropped.
  shot_file() { wait_for 10 identify "$field/$1" >/dev/null 2>&1 || fail "F12 made no $1"; }
  keys F12 && shot_file varnplot-002.png
  xdotool type --delay 150 'Ёж'
  keys F12 && shot_file varnplot-003.png
  keys BackSpace BackSpace
  xdotool type --delay 150 '€'
  keys F12 && shot_file varnplot-004.png
  [ "$(cat "$field/varnplot-001.png")" = "not a picture" ] || fail "F12 overwrote an existing file"
  [ "$(identify -format '%wx%h' "$field/varnplot-002.png" 2>/dev/null)" = 640x400 ] ||
    fail "F12 picture is not the 640 x 400 text page"
  changed=$(compare -metric AE "$field/varnplot-002.png" "$field/varnplot-003.png" null: 2>&1)
  [ "${changed%% *}" -gt 0 ] 2>/dev/null && [ "${changed%% *}" -le 256 ] ||
    fail "two typed letters changed $changed pixels, not those of two cells"
  same=$(compare -metric AE "$field/varnplot-002.png" "$field/varnplot-004.png" null: 2>&1)
  [ "$same" = 0 ] || fail "after Backspace and an unmappable character $same pixels differ"

  # The dialogue: on to Table 1, type 12, take the 2 back, no changes.
  keys Return Return
  xdotool type --delay 60 12
  keys BackSpace Return
  xdotool type --delay 60 0
  keys Return

  # The plot.
  if wait_for 15 shot_shows frame_pixel 4 20 "$LIGHT_GREEN"; then
    idle_from "$pid"
    cp "$shot.png" "$scratch/plot.png"
    expect_pixel frame_pixel 636 440 "$LIGHT_GREEN" "OuterFrame corner"
    expect_pixel frame_pixel 490 280 "$YELLOW" "SideFrame corner"
    expect_pixel frame_pixel 610 400 "$YELLOW" "SideFrame corner"
    expect_pixel frame_pixel 40 40 "$DARK_GREY" "GridFrame corner"
    expect_pixel frame_pixel 440 420 "$DARK_GREY" "GridFrame corner"
    expect_pixel frame_pixel 100 45 "$DARK_GREY" "vertical grid line"
    expect_pixel frame_pixel 435 400 "$DARK_GREY" "horizontal grid line beyond the last node column"
    expect_pixel frame_pixel 100 430 "$BACKGROUND" "below the vertical grid lines"
    expect_pixel frame_pixel 430 320 "$BACKGROUND" "construction outline over the grid line"
    expect_pixel frame_pixel 2 2 "$BACKGROUND" "background outside OuterFrame"
    # The last F12's notice stands over the bottom of the picture for a
    # moment, and now names the whole path, as wide as the frame.
    wait_for 10 shot_shows frame_pixel 620 460 "$BACKGROUND" ||
      fail "background below OuterFrame: (620,460) is $(frame_pixel 620 460), not $BACKGROUND"
    # The first legend row: the value of the first level in light green.
    legend=$(frame_colours 536 304 24 16 | tr '\n' ' ')
    [ "$legend" = "#1C0000 #55FF55 " ] || fail "first legend row holds the colours $legend"
    frame_colours 360 48 24 16 | grep -qx '#FFFF55' || fail "the base temperature label is not yellow"
    # The frame is drawn only when something happens.
    expect_idle_since "$pid" 2 50 "plot"

    # Resized smaller: the picture at scale 1, centred in black above the bar.
    xdotool windowsize "$wid" 1000 700
    if wait_for 10 shot_shows window_pixel 184 118 "$LIGHT_GREEN"; then
      cp "$shot.png" "$scratch/resized.png"
      expect_pixel window_pixel 0 0 "$BLACK" "letterbox"
      expect_pixel window_pixel 999 699 "$BLACK" "letterbox"
      expect_pixel frame_pixel 490 280 "$YELLOW" "SideFrame corner at scale 1"
    else
      fail "after resizing to 1000 x 700 the frame is not at scale 1 in the middle"
    fi
  else
    fail "the plot never appeared"
  fi
  keys Return
  await_end
  [ "$status" = 0 ] || fail "whole run: exit status $status, not 0: $(cat "$field/err")"
  grep -q '^ \{27\}ТИП ЗАДАЧИ -  1 *$' "$field/snaps/004.txt" 2>/dev/null ||
    fail "the typed problem type 12 with Backspace did not read as 1"
fi
verdict "typed whole window run"
