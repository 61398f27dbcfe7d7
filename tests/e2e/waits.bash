# Waiting on events rather than for guessed times, for any end-to-end run.
# Sourced; defines functions only.

# Polls a command every 0.05 s until it succeeds or `seconds` pass.
wait_for() {  # seconds command...
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}
# The scheduler state of a process ("S" while it waits), empty once it is gone.
process_state() { awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null; }
# A process that has not ended: a zombie has.
alive() { local state; state=$(process_state "$1"); [ -n "$state" ] && [ "$state" != Z ]; }
# A process blocked in a wait (for a key, for room in a pipe), not running.
waiting() { [ "$(process_state "$1")" = S ]; }
# The CPU time a process has used, in clock ticks; fails once it is gone.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
