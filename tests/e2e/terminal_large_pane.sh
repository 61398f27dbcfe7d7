#!/bin/bash
# A large terminal (tmux at 200x60): the pages and the plot stand in the
# middle, on their own background, and the plot's 30 rows are shown 1:1.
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

title_to_plot 1
wait_for_text 'PRESS KEY " ENTER "'
show "plot on 200x60"
# Screen row r is pane row r + 15; screen column c is pane column c + 60.
expect_cells 44 71 'PRESS KEY " ENTER "'
expect_cells 35 127 ' -16  '
expect_cells 38 127 '  14  '
expect_cells 19 105 ' -26  °C '
expect_cells 34 105 '  20  °C '
# Around the plot, the plot's background 7,0,0, not the terminal's: set
# in the top left corner, and never another background or a reset.
pane_colours | head -n 1 | grep -qF '48;2;28;0;0' || fail "the top row is not in the plot's background"
sgr=$(pane_colours | grep -oP '\e\[[0-9;]*m' | sort -u)
grep -F '48;' <<<"$sgr" | grep -vqF '48;2;28;0;0' && fail "another background on the pane"
grep -qP '^\e\[(0|49)?m$|;49m' <<<"$sgr" && fail "the terminal's own background on the pane"

press Enter
finished_with 0
echo "PASS"
