#!/bin/bash
# Inside tmux and screen the program asks the terminal nothing: a query the
# multiplexer does not know (the kitty graphics query) became tmux's pane
# title and screen's hardstatus, for the rest of the session. After a whole
# run, and a run told to draw symbols, both are as they were.
PROGRAM=$1 SOURCE=$2 SCRATCH=$3
. "$SOURCE/tests/e2e/terminal_common.bash"

enter_scratch_with_field
start_pane 80 25 COLORTERM=truecolor

pane_title() { tm display -p -t e2e '#{pane_title}'; }
tm select-pane -t e2e -T 'before the run'
for prefix in "" "VARNPLOT_GRAPHICS=symbols"; do
    RUN_PREFIX=$prefix run_program --display=terminal
    title_to_plot 1
    wait_for_text 'PRESS KEY " ENTER "'
    [[ "$(pane_title)" == 'before the run' ]] || fail "${prefix:-by default}: the pane title became '$(pane_title)'"
    press Enter
    finished_with 0
    [[ "$(pane_title)" == 'before the run' ]] || fail "${prefix:-by default}: the pane title is '$(pane_title)' after the run"
    type_line clear
done
cleanup

# GNU screen: a session of its own, typed into with 'stuff'; the window's
# title and hardstatus read with 'windows'.
if ! command -v screen >/dev/null 2>&1; then
    echo "screen is not installed: only tmux was tried"
    echo "PASS"
    exit 0
fi
# Its sockets in a short folder of their own: a socket's path may not be
# longer than about a hundred bytes.
export SCREENDIR
SCREENDIR=$(mktemp -d /tmp/varnplot-screen.XXXXXX) || exit 1
chmod 700 "$SCREENDIR"
SESSION="varnplot-e2e-$$"
sc() { screen -S "$SESSION" "$@"; }
trap 'sc -X quit >/dev/null 2>&1; rm -rf "$SCREENDIR"' EXIT
env -i PATH="$PATH" HOME="$SCRATCH" LC_ALL=C.UTF-8 TERM=xterm-256color SCREENDIR="$SCREENDIR" \
    screen -dmS "$SESSION" -t 'before the run' bash --norc --noprofile -i
deadline=$((SECONDS + 10))
until sc -Q windows '%t' >/dev/null 2>&1 || ((SECONDS >= deadline)); do sleep 0.1; done
sc -X hstatus 'status before the run'
labels() { sc -Q windows '%t|%h'; }
before=$(labels)
[[ "$before" == 'before the run|status before the run' ]] || { echo "FAIL: screen did not start: '$before'"; exit 1; }
# (hardcopy writes the Latin text of the pages as it is; the Cyrillic is not
# compared.)
window_text() { rm -f "$SCRATCH/hardcopy"; sc -X hardcopy "$SCRATCH/hardcopy"; sleep 0.2; cat "$SCRATCH/hardcopy" 2>/dev/null; }
wait_in_screen() {
    local deadline=$((SECONDS + 20))
    while ((SECONDS < deadline)); do
        window_text | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    echo "FAIL: screen never showed: $1"
    window_text
    exit 1
}
rm -f "$SCRATCH/status"
sc -X stuff "cd '$SCRATCH' && '$PROGRAM' --display=terminal; echo \$? > status"$'\n'
wait_in_screen ' "ENTER"'
[[ "$(labels)" == "$before" ]] || { echo "FAIL: screen's title and hardstatus became '$(labels)'"; exit 1; }
for keys in $'\r' $'\r' $'1\r' $'0\r'; do
    sc -X stuff "$keys"
    sleep 0.3
done
wait_in_screen 'PRESS KEY " ENTER "'
sc -X stuff $'\r'
deadline=$((SECONDS + 20))
while [[ ! -s "$SCRATCH/status" ]] && ((SECONDS < deadline)); do sleep 0.1; done
[[ "$(cat "$SCRATCH/status" 2>/dev/null)" == 0 ]] || { echo "FAIL: the run in screen ended with '$(cat "$SCRATCH/status" 2>/dev/null)'"; exit 1; }
[[ "$(labels)" == "$before" ]] || { echo "FAIL: after the run, screen's title and hardstatus are '$(labels)'"; exit 1; }
echo "PASS"
