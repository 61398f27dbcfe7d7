#!/bin/bash
# A terminal run under signals and sizes: SIGTERM and SIGHUP from outside,
# Ctrl-Z and fg, a pane smaller than the screen and one that grows while
# the program waits. The terminal settings are as before every time.
PROGRAM=$1 SOURCE=$2 SCRATCH=$3
. "$SOURCE/tests/e2e/terminal_common.bash"

enter_scratch_with_field
start_pane 80 25

# The program's process: the child of the pane's shell.
program_pid() {
    local shell deadline=$((SECONDS + 10)) pid
    shell=$(tm display -p -t e2e '#{pane_pid}')
    while ((SECONDS < deadline)); do
        pid=$(ps -o pid= --ppid "$shell" | head -n 1 | tr -d ' ')
        [[ -n "$pid" ]] && { echo "$pid"; return 0; }
        sleep 0.05
    done
    fail "no program process"
}

# Signals from outside end the run the default way, the terminal restored.
for signal in TERM HUP; do
    run_program --display=terminal
    wait_for_text 'КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ'
    kill -s "$signal" "$(program_pid)"
    finished_with $((128 + $(kill -l "$signal")))
    type_line clear
done

# Ctrl-Z: back at the shell with its own settings; fg: the page again.
STTY_BEFORE=$(pane_stty)
wait_for_prompt
rm -f status
type_line "'$PROGRAM' --display=terminal"
wait_for_text 'КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ'
press C-z
wait_for_text 'Stopped'
wait_for_prompt
show "stopped with Ctrl-Z"
[[ "$(pane_stty)" == "$STTY_BEFORE" ]] || fail "settings while stopped differ"
type_line clear
wait_for_prompt
type_line "fg; echo \$? > status"
wait_for_text 'КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ'
wait_for_text 'НАЖМИТЕ КЛАВИШУ "ENTER"'
show "continued with fg"
press Enter
wait_for_text 'ТАБЛ.1 НА ЭКРАН НАЖМИТЕ'
press C-c
finished_with 130
type_line clear

# A small pane: the title page without its blank rows, cut to the width with
# a line saying so; the plot drawn smaller.
tm resize-window -t e2e -x 60 -y 20
deadline=$((SECONDS + 10))
while [[ "$(tm display -p -t e2e '#{pane_width}x#{pane_height}')" != 60x20 ]] && ((SECONDS < deadline)); do sleep 0.05; done
wait_for_prompt
run_program --display=terminal
wait_for_text 'Terminal too small (60x20 < 80x25): columns 1-60 shown'
show "title page on 60x20"
pane_line 20 | grep -qF 'Terminal too small' || fail "the notice is not on the last line"
pane | grep -qF 'НАЖМИТЕ КЛАВИШУ' || fail "the prompt is not in view"
# Growing the pane brings the whole page, without the notice.
tm resize-window -t e2e -x 80 -y 25
wait_for_text 'КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ'
deadline=$((SECONDS + 10))
while pane | grep -qF 'too small' && ((SECONDS < deadline)); do sleep 0.05; done
pane | grep -qF 'too small' && fail "the notice stayed after growing"
wait_for_text 'версия 1 *  февраль 1994 (учебная)'
show "title page after growing to 80x25"
# And the plot on a small pane again.
tm resize-window -t e2e -x 60 -y 20
title_to_plot 1
wait_for_text 'PRESS KEY " ENTER "'
pane | grep -qF 'too small' && fail "the plot does not fit the pane"
show "plot on 60x20"
press Enter
finished_with 0
type_line clear

# Told to show no picture: the text written on the graphics screen.
tm resize-window -t e2e -x 80 -y 30
wait_for_prompt
RUN_PREFIX=VARNPLOT_GRAPHICS=none run_program --display=terminal
wait_for_text 'НАЖМИТЕ КЛАВИШУ "ENTER"'
title_to_plot 0
wait_for_text 'PRESS KEY " ENTER "'
show "plot as text only"
pane | grep -qP '[▀▄█▌▐\x{2801}-\x{28FF}]' && fail "symbols though none were asked for"
wait_for_text '°C'
press 4 2
wait_for_text 'PRESS KEY " ENTER "'
expect_cells 30 1 '42'
press Enter
finished_with 0
echo "PASS"
