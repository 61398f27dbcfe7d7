#!/bin/bash
# A large terminal (tmux at 200x60): the pages and the plot stand in the
# middle, on their own background (the title page's black, not the grey of
# its last line), and the plot is drawn twice as large, 160 x 60.
PROGRAM=$1 SOURCE=$2 SCRATCH=$3
. "$SOURCE/tests/e2e/terminal_common.bash"

enter_scratch_with_field
start_pane 200 60 COLORTERM=truecolor
run_program --display=terminal

# The title page's 25 rows from row 18, its 80 columns from column 61.
wait_for_text 'КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ'
show "title page on 200x60"
row=$(pane | grep -n 'КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ' | cut -d: -f1)
line=$(pane_line "$row")
[[ "${line:86:24}" == 'КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ' ]] || fail "the title page is not centred: '$line'"
pane_colours | head -n 1 | grep -qF '48;2;0;0;0' || fail "the top row is not in the title page's black"

title_to_plot 1
wait_for_text 'PRESS KEY " ENTER "'
show "plot on 200x60"
# The plot fills the pane's height, two rows for each of the screen's: the
# frame from row 3, the prompt (screen row 29) on the lower of its two, 58.
first=$(pane | grep -nP '[\x{2801}-\x{28FF}]' | head -n 1 | cut -d: -f1)
[[ "$first" == 3 ]] || fail "the plot's frame starts on row $first, not 3"
prompt=$(pane | grep -nF 'PRESS KEY " ENTER "' | cut -d: -f1)
[[ "$prompt" == 58 ]] || fail "the prompt is on row $prompt, not 58"
# Around the plot, the plot's background 7,0,0, not the terminal's: set
# in the top left corner, and never another background or a reset.
pane_colours | head -n 1 | grep -qF '48;2;28;0;0' || fail "the top row is not in the plot's background"
sgr=$(pane_colours | grep -oP '\e\[[0-9;]*m' | sort -u)
grep -F '48;' <<<"$sgr" | grep -vqF '48;2;28;0;0' && fail "another background on the pane"
grep -qP '^\e\[(0|49)?m$|;49m' <<<"$sgr" && fail "the terminal's own background on the pane"

press Enter
finished_with 0
echo "PASS"
