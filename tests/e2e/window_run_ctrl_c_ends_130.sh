#!/usr/bin/env bash
# Ctrl-C typed into the window while the program waits: status 130, as an
# interrupt from a terminal ends it.
. "$(dirname "$0")/window_common.bash" "$@"
title_rows_of_plain_run

if start_program "$field"; then
  title_page_shown || fail "Ctrl-C: no title page"
  keys ctrl+c
  await_end
  [ "$status" = 130 ] || fail "Ctrl-C in the window: exit status $status, not 130"
fi
verdict "Ctrl-C in the window"
