#!/bin/bash
# Ending a run early in a terminal: Ctrl-C at a text page and at the plot
# (status 130), Ctrl-D at a prompt and at the plot's pause and an answer
# that is not a number (run-time error, status 1). Each time the terminal
# settings are as before and what was on the screen stays readable.
PROGRAM=$1 SOURCE=$2 SCRATCH=$3
. "$SOURCE/tests/e2e/terminal_common.bash"

enter_scratch_with_field
start_pane 80 25

# Through the pages to the problem-type prompt.
to_prompt() {
    wait_for_text 'НАЖМИТЕ КЛАВИШУ "ENTER"'
    press Enter
    wait_for_text 'ТАБЛ.1 НА ЭКРАН НАЖМИТЕ'
    press Enter
    wait_for_text '* ? * ВВЕДИТЕ ТИП ЗАДАЧИ'
}
to_plot() {
    to_prompt
    press 0 Enter
    wait_for_text 'ЕСЛИ НЕТ - 0'
    press 0 Enter
    wait_for_text 'PRESS KEY " ENTER "'
}

# Ctrl-C at the title page.
run_program --display=terminal
wait_for_text 'КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ'
press C-c
finished_with 130
wait_for_text 'КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ'  # left behind as plain lines
show "after Ctrl-C at the title"
type_line clear

# Ctrl-C at the plot: nothing of it is left in the shell.
run_program --display=terminal
to_plot
press C-c
finished_with 130
pane | grep -qF -e 'PRESS KEY' -e '°C' && fail "the plot's text was left in the shell"
type_line clear

# Ctrl-D at the problem-type prompt: end of input is a run-time error.
run_program --display=terminal
to_prompt
press C-d
finished_with 1
wait_for_text 'run-time error F'
wait_for_text '(CON)'
wait_for_text '* ? * ВВЕДИТЕ ТИП ЗАДАЧИ'
show "after Ctrl-D at the prompt"
type_line clear

# Ctrl-D with something typed does nothing; Backspace, then Ctrl-D ends.
run_program --display=terminal
to_prompt
press 7 C-d
wait_for_text 'ВВЕДИТЕ ТИП ЗАДАЧИ7'
sleep 0.3
[[ -s status ]] && fail "Ctrl-D after typed text ended the run"
press BSpace C-d
finished_with 1
type_line clear

# Ctrl-D at the plot's pause, in mode 18.
run_program --display=terminal
to_plot
press C-d
finished_with 1
wait_for_text 'run-time error F'
wait_for_text 'PRESS KEY " ENTER "'  # the text of the plot, as plain lines
show "after Ctrl-D at the plot"
type_line clear

# An answer that is not a number.
run_program --display=terminal
to_prompt
press x Enter
finished_with 1
wait_for_text 'run-time error F'
wait_for_text 'ВВЕДИТЕ ТИП ЗАДАЧИx'
echo "PASS"
