#!/usr/bin/env bash
# The display server dies during a window run (killed Xvfb standing in for a
# server crash, a logout, a dropped forward): the run ends at once with
# status 1 and one line of its own after whatever report it had, the trace
# written out and the last snapshot made, without spinning, whether it waited
# on a text page, on the plot, or with a report standing in the window.
# Another client destroying the window (a task manager, xdotool
# windowclose) ends the run the same way, with a line that says so, and
# none of the window system's own.
set -u
prog=$1 src=$2 scratch=$3
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
# The window system's own threads are no concern of the leak check.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
source "$(dirname "$0")/x_server.bash"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
field="$scratch/field"
mkdir -p "$field" && cp "$src/tests/data/fields/corner/VARNFLD" "$field/" || exit 1

pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  stop_x_server
  wait 2>/dev/null
}
trap cleanup EXIT

# The trace a run leaves up to its first wait and on to the end: the same as
# a plain run given those answers then no more.
reference_trace() {  # answers
  (cd "$field" && printf "$1" | "$prog" --display=plain --trace "$scratch/reference.trace" >/dev/null 2>&1)
}

# name | keys typed into the window before the server dies | plain answers
# that reach the same wait | Xvfb's signal, or windowclose | the pictures
# made by the end | the run's own report before the line
while IFS='|' read -r name keys answers signal pictures report; do
  [ -n "$name" ] || continue
  # Xvfb and the run in the window. Virtual servers starting at once in
  # other tests now and then race for a display number, and the window
  # system then cannot start on it: such a start is tried again.
  wid=""
  for attempt in 1 2 3; do
    rm -rf "$scratch/shots" "$scratch/trace"
    start_x_server || { fail "$name: $x_server_problem"; break; }
    (cd "$field" && exec "$prog" --display=window --trace "$scratch/trace" --snapshot-dir "$scratch/shots" \
        >/dev/null 2>"$scratch/err") &
    pid=$!
    await_window "$pid"
    alive "$pid" || ! grep -q 'the window system did not start' "$scratch/err" || [ $attempt -eq 3 ] && break
    wait "$pid" 2>/dev/null
    stop_x_server
  done
  if [ -z "$wid" ]; then
    fail "$name: no window appeared: $(cat "$scratch/err") [Xvfb: $(tail -n 5 "$scratch/xvfb.log" | tr "\n" " ")]"
  else
    xdotool windowfocus "$wid" 2>/dev/null
    for key in $keys; do xdotool key --delay 80 "$key"; done
    # The wait the keys lead to has its snapshot, the one before the end's.
    wait_for 10 test -s "$scratch/shots/$(printf '%03d' $((pictures - 1))).png" || fail "$name: the run never reached its wait"
    # and the run then waits there for a key.
    wait_for 10 waiting "$pid" || fail "$name: the run does not wait (state $(process_state "$pid"))"
    if [ "$signal" = windowclose ]; then xdotool windowclose "$wid"; else kill -s "$signal" "$xvfb"; fi
    wait_for 10 eval '! alive "$pid"'
    if alive "$pid"; then
      before=$(cpu_ticks "$pid"); sleep 1; after=$(cpu_ticks "$pid")
      fail "$name: the run did not end ($((after - before)) ticks of CPU in 1 s)"
      kill -KILL "$pid"
    fi
  fi
  wait "$pid" 2>/dev/null; status=$?
  pid=""
  stop_x_server  # the server killed above, or not yet where the run never waited
  [ $status -eq 1 ] || fail "$name: status $status, not 1"
  line="varnplot: the connection to the display server (DISPLAY=$DISPLAY) was lost"
  [ "$signal" = windowclose ] && line="varnplot: the window was destroyed by another program on the display server (DISPLAY=$DISPLAY)"
  [ "$(tail -n 1 "$scratch/err")" = "$line" ] || fail "$name: the last line is not '$line': $(cat "$scratch/err")"
  [ "$(grep -c '^varnplot:' "$scratch/err")" -eq 1 ] || fail "$name: not one line of the program's: $(cat "$scratch/err")"
  if [ -n "$report" ]; then
    grep -qF -- "$report" "$scratch/err" || fail "$name: the run's own report is missing: $(cat "$scratch/err")"
  else
    [ "$(cat "$scratch/err")" = "$line" ] || fail "$name: more on the error output than the line: $(cat "$scratch/err")"
  fi
  reference_trace "$answers"
  cmp -s "$scratch/trace" "$scratch/reference.trace" || fail "$name: the trace is not that of the run up to its end"
  # A snapshot at every wait, and the last one at the end.
  made=$(ls "$scratch/shots" | grep -c '\.png$')
  [ "$made" -eq "$pictures" ] || fail "$name: $made pictures, not $pictures"
done <<'EOF_CASES'
the title page, the server ended|||TERM|2|
the report in the window, the server ended|Return Return x Return|\n\nx\n|TERM|4|run-time error F1003: READ(CON)
the plot, the server killed|Return Return 0 Return 0 Return|\n\n0\n0\n|KILL|6|
the title page, the window destroyed|||windowclose|2|
the plot, the window destroyed|Return Return 0 Return 0 Return|\n\n0\n0\n|windowclose|6|
EOF_CASES

[ "$failures" -eq 0 ] && echo "display server lost: all checks passed"
[ "$failures" -eq 0 ]
