# A virtual X server of a run's own, and the program's window on it, for the
# runs that need a display (window_common.bash, the desktop start, the lost
# display, the install). Sourced after $scratch is set; defines functions and
# sets VARNPLOT_DISPLAY_WAIT.
source "$(dirname "${BASH_SOURCE[0]}")/waits.bash"

# Xvfb names its display as soon as it listens, before it has set itself up
# (fonts, the keymap compiled by a process of its own), and answers no
# client until then; on a loaded machine that can take longer than the
# 1.5 s the program gives a server before it calls it stalled. So the
# display is asked once, by another client, before the program is started
# on it: the runs test the program, not how fast the server starts.
# The program itself is given longer too, for the same reason: a server
# that answered once can still be slow to answer it when the machine is
# loaded. (window_display_stalled.sh holds the default deadline.)
export VARNPLOT_DISPLAY_WAIT=20
display_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }
# Returns 1 when DISPLAY does not answer within $1 seconds (default 20).
await_display() { wait_for "${1:-20}" display_answers; }

xvfb="" xvfb_shell="" x_server_problem=""
# Starts Xvfb on a display number it picks itself and returns once it
# answers a client, DISPLAY naming it (and no WAYLAND_DISPLAY); otherwise
# returns 1, `x_server_problem` saying why. The server runs under a
# shell of its own, which ends normally when the server is killed, so that
# a run that kills it gets no job report of the signal.
start_x_server() {  # [WIDTHxHEIGHT, default 1280x1024]
  rm -f "$scratch/display" "$scratch/xvfb.pid"
  sh -c 'Xvfb -displayfd 3 -screen 0 "$4"x24 -nolisten tcp 3>"$1" 2>"$2" & echo $! >"$3"; wait' \
    sh "$scratch/display" "$scratch/xvfb.log" "$scratch/xvfb.pid" "${1:-1280x1024}" &
  xvfb_shell=$!
  if ! wait_for 10 test -s "$scratch/display" -a -s "$scratch/xvfb.pid"; then
    x_server_problem="Xvfb did not start: $(tail -n 5 "$scratch/xvfb.log" | tr '\n' ' ')"
    return 1
  fi
  xvfb=$(cat "$scratch/xvfb.pid")
  export DISPLAY=":$(cat "$scratch/display")"
  unset WAYLAND_DISPLAY
  await_display || { x_server_problem="Xvfb does not answer: $(tail -n 5 "$scratch/xvfb.log" | tr '\n' ' ')"; return 1; }
}
# Ends the server (at once, unless a signal is named) and waits for it.
stop_x_server() {  # [SIGNAL]
  [ -n "$xvfb_shell" ] || return 0
  kill -s "${1:-KILL}" "$xvfb" 2>/dev/null
  wait "$xvfb_shell" 2>/dev/null
  # A killed server leaves its lock and socket behind; a server starting
  # meanwhile in another run could take the display number half-way.
  local lock="/tmp/.X${DISPLAY#:}-lock"
  if [ -f "$lock" ] && [ "$(tr -d ' ' <"$lock")" = "$xvfb" ]; then rm -f "$lock" "/tmp/.X11-unix/X${DISPLAY#:}"; fi
  xvfb="" xvfb_shell=""
}

# The program's window, in `wid`.
wid=""
find_window() { wid=$(xdotool search --onlyvisible --name '^VARNPLOT' 2>/dev/null | head -n 1); [ -n "$wid" ]; }
# Waits for the window of the program `pid`, giving up early when the
# program ends without one.
window_or_end() { find_window || ! alive "$awaited_program"; }
await_window() {  # pid [seconds, default 20]
  local awaited_program=$1
  wait_for "${2:-20}" window_or_end && [ -n "$wid" ]
}
