#!/usr/bin/env bash
# A display server that takes the connection and never answers (a frozen
# server, a stale forwarded connection), stood in for by a listening socket:
# asked with a deadline, it counts as no display. --display=auto goes on in
# the plain display at once; --display=window refuses with status 2 and one
# line. A server that answers that first question and then hangs leaves the
# ending signals to the program: SIGTERM ends the run. A WAYLAND_DISPLAY
# that names no socket gets the program's own line, or none, never a
# library's message.
. "$(dirname "$0")/checks_common.bash" "$@"
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
# The window system's own threads and drivers are no concern of the leak check.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
answers='\n\n0\n0\n\n'
runtime="$scratch/runtime" && mkdir -m 700 "$runtime" || exit 1
listeners=()
cleanup() {
  for p in "${listeners[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT

# A socket that listens and never answers, or answers one byte and then
# never again: an X display (an abstract socket, a number free in this
# network namespace, printed) or a Wayland socket in $runtime.
listen() {  # x11|wayland NAME silent|one-byte [SOCKET]
  python3 - "$1" "$2" "$3" "${4:-}" "$scratch/accepted-$2" >"$scratch/listening-$2" <<'PY' &
import os, random, socket, sys, time
kind, name, mode = sys.argv[1:4]
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
if kind == "x11":
    for attempt in range(200):
        number = random.randrange(2000, 9000)
        try:
            s.bind("\0/tmp/.X11-unix/X%d" % number)
            break
        except OSError:
            continue
    where = ":%d" % number
else:
    s.bind(sys.argv[4])
    where = name
s.listen(16)
print(where, flush=True)
held = []
while True:
    c, _ = s.accept()
    if mode == "one-byte":
        c.send(b"\x01")
    held.append(c)
    with open(sys.argv[5], "a") as accepted:
        accepted.write("connection\n")
PY
  listeners+=($!)
  wait_for 30 test -s "$scratch/listening-$2" || { echo "FAIL: the listener $2 did not start"; exit 1; }
}
listen x11 silent-x silent
silent_x=$(cat "$scratch/listening-silent-x")
listen wayland silent-wl silent "$runtime/silent-wl"
listen x11 hanging-x one-byte
hanging_x=$(cat "$scratch/listening-hanging-x")

# name | environment | display option | status | the one line on the error output ("" for none)
# The cases run side by side, since each may wait out the deadline; each
# leaves its output, error output, status and time in files of its own.
run_case() {  # number environment display
  local start=$SECONDS status
  (cd "$field" && printf "$answers" |
     eval "env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u VARNPLOT_DISPLAY_WAIT XDG_RUNTIME_DIR=\"$runtime\" $2" \
     timeout -k 5 20 "$prog" "$3" >"$scratch/case-$1.out" 2>"$scratch/case-$1.err"); status=$?
  echo "$status $((SECONDS - start))" >"$scratch/case-$1.end"
}
cases=() runs=()
while IFS='|' read -r name environment display want report; do
  [ -n "$name" ] || continue
  run_case ${#cases[@]} "$environment" "$display" &
  runs+=($!)
  cases+=("$name|$display|$want|$report")
done <<EOF_CASES
X display silent, auto|DISPLAY=$silent_x|--display=auto|0|
X display silent, window|DISPLAY=$silent_x|--display=window|2|cannot open a window: the display server on DISPLAY=$silent_x (@/tmp/.X11-unix/X${silent_x#:}) took the connection but did not answer within 1.5 s
X display silent, the wait set longer|DISPLAY=$silent_x VARNPLOT_DISPLAY_WAIT=2.5|--display=window|2|cannot open a window: the display server on DISPLAY=$silent_x (@/tmp/.X11-unix/X${silent_x#:}) took the connection but did not answer within 2.5 s
Wayland socket silent, auto|WAYLAND_DISPLAY=silent-wl|--display=auto|0|
Wayland socket silent, window|WAYLAND_DISPLAY=silent-wl|--display=window|2|cannot open a window: the display server on WAYLAND_DISPLAY=silent-wl ($runtime/silent-wl) took the connection but did not answer within 1.5 s
both silent, window|DISPLAY=$silent_x WAYLAND_DISPLAY=silent-wl|--display=window|2|cannot open a window: the display server on DISPLAY=$silent_x (@/tmp/.X11-unix/X${silent_x#:}) took the connection but did not answer within 1.5 s; the display server on WAYLAND_DISPLAY=silent-wl ($runtime/silent-wl) took the connection but did not answer within 1.5 s
no Wayland socket, auto|WAYLAND_DISPLAY=junk|--display=auto|0|
no Wayland socket, window|WAYLAND_DISPLAY=junk|--display=window|2|cannot open a window: no display server listens on WAYLAND_DISPLAY=junk ($runtime/junk: No such file or directory)
no runtime folder, auto|WAYLAND_DISPLAY=junk XDG_RUNTIME_DIR=|--display=auto|0|
no runtime folder, window|WAYLAND_DISPLAY=junk XDG_RUNTIME_DIR=|--display=window|2|cannot open a window: WAYLAND_DISPLAY=junk names a socket in XDG_RUNTIME_DIR, which is not set to a folder
EOF_CASES
wait "${runs[@]}"
for i in "${!cases[@]}"; do
  IFS='|' read -r name display want report <<<"${cases[$i]}"
  read -r status took <"$scratch/case-$i.end"
  err=$(cat "$scratch/case-$i.err")
  [ "$status" = "$want" ] || fail "$name: status $status, not $want: $err"
  ((took <= 6)) || fail "$name: took $took s"
  if [ -n "$report" ]; then
    [ "$err" = "varnplot: $report" ] || fail "$name: the error output is: $err"
  else
    [ -n "$err" ] && fail "$name: the error output is: $err"
  fi
  if [ "$display" = --display=auto ]; then
    [ "$(tail -n 1 "$scratch/case-$i.out")" = "Stop - Program terminated." ] || fail "$name: no plain run"
  fi
done

# A server that answers the first question, then hangs in the window
# system's start: SIGTERM (and SIGINT) end the run, by that signal.
connections_taken() { [ "$(cat "$scratch/accepted-hanging-x" 2>/dev/null | wc -l)" -ge "$1" ]; }
for signal in TERM INT; do
  rm -f "$scratch/accepted-hanging-x"
  (cd "$field" && exec env -u WAYLAND_DISPLAY --default-signal=INT DISPLAY="$hanging_x" "$prog" --display=window \
      </dev/null >/dev/null 2>"$scratch/err") &
  pid=$!
  # The probe's connection, then the window system's, which hangs: the run
  # then waits for the server's answer.
  wait_for 10 connections_taken 2 || fail "a server that hangs after answering: the run never connected twice"
  wait_for 10 waiting "$pid" || fail "a server that hangs after answering: the run does not wait"
  kill -s "$signal" "$pid" 2>/dev/null
  if ! wait_for 5 eval '! alive "$pid"'; then
    fail "a server that hangs after answering: SIG$signal did not end the run"
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null; status=$?
  [ $status -eq $((128 + $(kill -l "$signal"))) ] || fail "a server that hangs after answering: SIG$signal gave status $status"
done

[ "$failures" -eq 0 ] && echo "stalled display servers: all checks passed"
[ "$failures" -eq 0 ]
