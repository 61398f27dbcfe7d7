# Sourced by the runs that start a virtual X server of their own.
#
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
# Returns 1 when DISPLAY does not answer within $1 seconds (default 20).
await_display() {
  local deadline=$((SECONDS + ${1:-20}))
  until xdotool getdisplaygeometry >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
