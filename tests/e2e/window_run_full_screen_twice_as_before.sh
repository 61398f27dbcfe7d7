#!/usr/bin/env bash
# Full screen toggled twice gives the window back as it was, the whole
# picture in it, also without a window manager.
. "$(dirname "$0")/window_common.bash" "$@"
title_rows_of_plain_run

window_place() { xdotool getwindowgeometry "$wid" | tail -n 2 | tr -s ' '; }
place_is() { [ "$(window_place)" = "$1" ]; }
if start_program "$field"; then
  title_page_shown || fail "full screen: no title page"
  before=$(window_place)
  keys alt+Return
  wait_for 10 eval '! place_is "$before"' || fail "full screen: the window stayed $before"
  keys alt+Return
  wait_for 10 place_is "$before" || fail "full screen twice: the window was $before, is $(window_place)"
  wait_for 10 shot_shows text_pixel 636 $(( 344 + shift_rows )) "$LIGHT_GREY" ||
    fail "full screen twice: the version line's last blank is $(text_pixel 636 $(( 344 + shift_rows )))"
  expect_pixel text_pixel 4 $(( 360 + shift_rows )) "$LIGHT_GREY" "full screen twice: row 23, column 1"
  # Nor is it moved again afterwards.
  place_is "$before" || fail "full screen twice: the window was $before, moved on to $(window_place)"
  keys ctrl+c
  await_end
fi
verdict "full screen twice in the window"
