#!/usr/bin/env bash
# --trace onto a FIFO. One that no process reads is refused at once (status
# 2, one line) instead of hanging before the first page; one whose reader
# reads the whole trace gets it; and when the reader stops reading, the run
# waits for it without spinning, and an ending signal still ends the run at
# once, by that signal.
. "$(dirname "$0")/checks_common.bash" "$@"
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
answers='\n\n0\n0\n\n'
fifo="$scratch/trace.fifo"
mkfifo "$fifo" && printf "$answers" >"$scratch/answers" || exit 1

# --- No reader: refused before anything is shown.
out=$(cd "$field" && printf "$answers" | timeout 10 "$prog" --display=plain --trace "$fifo" 2>"$scratch/err"); status=$?
[ $status -eq 2 ] || fail "FIFO without a reader: status $status, not 2"
[ -z "$out" ] || fail "FIFO without a reader: a page was shown before the refusal"
[ "$(cat "$scratch/err")" = "varnplot: cannot write the trace file $fifo: it is a FIFO that no process reads (start its reader first)" ] ||
  fail "FIFO without a reader: the report is: $(cat "$scratch/err")"

# --- A reader that reads everything: the same trace as a regular file.
(cd "$field" && printf "$answers" | "$prog" --display=plain --trace "$scratch/regular.trace" >/dev/null) ||
  fail "reference run failed"
# The reader has the FIFO open before the run starts, and reads until the
# writer is gone (a FIFO reports the hang-up only once a writer has been).
rm -f "$scratch/reader-open"
timeout 20 python3 - "$fifo" "$scratch/read.trace" "$scratch/reader-open" <<'PY' &
import os, select, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
open(sys.argv[3], "w").close()
poller = select.poll()
poller.register(fd, select.POLLIN)
with open(sys.argv[2], "wb") as out:
    while True:
        poller.poll()
        try:
            data = os.read(fd, 65536)
        except BlockingIOError:
            continue
        if not data:
            break
        out.write(data)
PY
reader=$!
wait_for 30 test -e "$scratch/reader-open" || fail "the reader did not open the FIFO"
(cd "$field" && printf "$answers" | timeout 30 "$prog" --display=plain --trace "$fifo" >/dev/null 2>"$scratch/err"); status=$?
wait "$reader"
[ $status -eq 0 ] || fail "FIFO read to the end: status $status: $(cat "$scratch/err")"
cmp -s "$scratch/read.trace" "$scratch/regular.trace" || fail "FIFO read to the end: not the trace of a regular file"

# --- A reader that stops reading: it shrinks the FIFO to one page, reads the
# first lines and then holds the FIFO open without reading, until killed.
stalled_reader() {
  rm -f "$scratch/reader-open" "$scratch/reader-ready"
  python3 - "$fifo" "$scratch" <<'PY' &
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)  # no waiting for the writer
fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ: the least a pipe holds
open(sys.argv[2] + "/reader-open", "w").close()
got = b""
while len(got) < 100:
    try:
        got += os.read(fd, 100 - len(got))
    except BlockingIOError:
        pass
    time.sleep(0.01)
open(sys.argv[2] + "/reader-ready", "w").close()
time.sleep(600)
PY
  reader=$!
  # Python starts slowly on a loaded machine.
  wait_for 30 test -e "$scratch/reader-open" || fail "the reader did not open the FIFO"
}
blocked() { waiting "$pid" && [ -e "$scratch/reader-ready" ]; }
ended() { ! alive "$pid"; }
for signal in TERM INT HUP; do
  stalled_reader
  # Started in the background, a script's command would ignore SIGINT.
  (cd "$field" && exec env --default-signal=INT "$prog" --display=plain --trace "$fifo" \
      <"$scratch/answers" >/dev/null 2>"$scratch/err") &
  pid=$!
  # The trace outgrows the page in the plot: the run then waits for room.
  if wait_for 30 blocked; then
    before=$(cpu_ticks "$pid"); sleep 1; after=$(cpu_ticks "$pid")
    (( after - before <= 5 )) || fail "stalled reader: $((after - before)) ticks of CPU in 1 s of waiting"
    [ "$(process_state "$pid")" = S ] || fail "stalled reader: the run did not wait (state $(process_state "$pid"))"
  else
    fail "stalled reader, SIG$signal: the run never waited for the reader (state $(process_state "$pid"))"
  fi
  start=$SECONDS
  kill -s "$signal" "$pid"
  if wait_for 5 ended; then
    wait "$pid" 2>/dev/null; status=$?
    [ $status -eq $((128 + $(kill -l "$signal"))) ] || fail "stalled reader, SIG$signal: status $status"
  else
    fail "stalled reader: SIG$signal did not end the run in 5 s ($(grep -E '^(State|Sig|ShdPnd)' "/proc/$pid/status" | tr '\n' ' '))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  kill "$reader" 2>/dev/null
  wait "$reader" 2>/dev/null
done

[ "$failures" -eq 0 ] && echo "trace onto a FIFO: all checks passed"
[ "$failures" -eq 0 ]
