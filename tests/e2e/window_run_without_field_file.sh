#!/usr/bin/env bash
# No VARNFLD: the window opens with the report (naming the folder) and stays
# until a key; an empty VARNFLD is left, as the classroom program did.
. "$(dirname "$0")/window_common.bash" "$@"

report_shown() { take_shot && [ -n "$(text_colours 0 16 640 48 | grep -v '#000000')" ]; }
nofield="$scratch/nofield" && mkdir -p "$nofield"
if start_program "$nofield"; then
  wait_for 10 report_shown || fail "no VARNFLD: the report is not on the screen"
  ended && fail "no VARNFLD: the window did not wait for a key"
  keys Escape
  await_end
  [ "$status" = 1 ] || fail "no VARNFLD: exit status $status, not 1"
  grep -qF "no VARNFLD in the folder $(cd "$nofield" && pwd -P)," "$nofield/err" ||
    fail "no VARNFLD: the error output: $(cat "$nofield/err")"
  [ -f "$nofield/VARNFLD" ] && [ ! -s "$nofield/VARNFLD" ] || fail "no VARNFLD: no empty VARNFLD left"
fi
verdict "window without a field file"
