#!/usr/bin/env bash
# A letter at the problem-type question: the report stands in the window,
# written as console output below the question, until a key; status 1 and
# the same report on the error output. F12 still pictures the screen, the
# report included, and confirms for a moment over the picture, in no
# picture itself. Little CPU while either waits.
. "$(dirname "$0")/window_common.bash" "$@"

if start_program "$field" --snapshot-dir "$field/error-snaps"; then
  wait_for 10 test -s "$field/error-snaps/001.txt"
  title_rows "$field/error-snaps/001.txt"
  title_page_shown || fail "error run: no title page"
  idle_from "$pid"
  expect_idle_since "$pid" 3 33 "title page, idle"
  keys Return Return
  xdotool type --delay 60 x
  keys Return
  # F12 is answered only by a window that still waits: the picture is the
  # sign that the report's wait has begun.
  keys F12 && wait_for 10 identify "$field/varnplot-001.png" >/dev/null 2>&1 || fail "error run: F12 made no picture"
  # The notice: VGA blue and yellow at the picture's lower left corner, for
  # a moment only (2.5 s): looked for at once, before the slower checks.
  notice_at_corner() { take_shot && geometry && [ "$(window_pixel $(( OX + 1 )) $(( OY + 480 * S - 2 )))" = 0,0,170 ]; }
  wait_for 2 notice_at_corner || fail "error run: no F12 notice at the lower left corner"
  idle_from "$pid"
  ended && fail "error run: the window closed at once"
  last=$(ls "$field/error-snaps"/*.png 2>/dev/null | tail -n 1)
  if [ -n "$last" ] && [ -f "$field/varnplot-001.png" ]; then
    differ=$(compare -metric AE "$last" "$field/varnplot-001.png" null: 2>&1)
    [ "${differ%% *}" -gt 0 ] 2>/dev/null || fail "error run: the screen after the error is the last snapshot: no report on it"
    [ "$(ls "$field/error-snaps"/*.png | wc -l)" -eq 4 ] ||
      fail "error run: $(ls "$field/error-snaps" | tr '\n' ' ') are not the snapshots of a plain error run"
    convert "$field/varnplot-001.png" -format %c histogram:info: | grep -q '#0000AA' &&
      fail "error run: the F12 notice is in the F12 picture"
  fi
  wait_for 10 eval '! notice_at_corner' || fail "error run: the F12 notice stays"
  expect_idle_since "$pid" 3 33 "the report on the screen, idle"
  ended && fail "error run: the window did not wait for a key"
  keys space
  await_end
  [ "$status" = 1 ] || fail "error run: exit status $status, not 1"
  grep -q '^run-time error F1003: READ(CON)$' "$field/err" || fail "error run: no report on the error output: $(cat "$field/err")"
fi
verdict "error report in the window"
