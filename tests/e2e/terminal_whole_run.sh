#!/bin/bash
# A whole run in a terminal (tmux): every screen as the program's own
# snapshots say it should look, typing with its echo, the plot as block
# art, the stop message left behind, and the terminal settings as before.
PROGRAM=$1 SOURCE=$2 SCRATCH=$3
. "$SOURCE/tests/e2e/terminal_common.bash"

enter_scratch_with_field

start_pane 80 25 COLORTERM=truecolor
run_program --display=terminal --snapshot-dir snaps

# Title page. Its console lines have scrolled it up by the time it waits.
wait_for_page snaps/001.txt
show "title page"
row=$(pane | grep -n 'КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ' | cut -d: -f1)
[[ -n "$row" ]] || fail "no department line"
expect_cells "$row" 27 'КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ'
expect_cells $((row + 3)) 31 'П Р О Г Р А М М А'
expect_cells $((row + 13)) 28 'ГРАФИЧЕСКИЙ ВЫВОД НА ЭКРАН'
expect_cells $((row + 18)) 3 'автор -  Я.Я.ЗЮКЛЯВИНА'
expect_cells $((row + 18)) 44 'версия 1 *  февраль 1994 (учебная)'
# Exact VGA colours in true colour: white on brown, light green, black on light grey.
pane_colours | grep 'ГРАФИЧЕСКИЙ' | grep -qF $'\e[38;2;255;255;255m\e[48;2;170;85;0m' || fail "brown bar colours"
pane_colours | grep 'автор' | grep -qF $'\e[38;2;85;255;85m' || fail "author line colour"
pane_colours | grep 'версия' | grep -qF $'\e[38;2;0;0;0m\e[48;2;170;170;170m' || fail "version line colours"
# The cursor waits at column 1 below the prompt.
cursor=$(tm display -p -t e2e '#{cursor_x} #{cursor_y}')
[[ "${cursor% *}" == 0 ]] || fail "cursor at $cursor"
pane_line "${cursor#* }" | grep -qF 'НАЖМИТЕ КЛАВИШУ "ENTER"' || fail "cursor not below the prompt ($cursor)"

# The explanation page, then Table 1 with the problem-type prompt.
press Enter
wait_for_page snaps/002.txt
show "explanation page"
expect_cells 11 15 'ДЛЯ ПРАВИЛЬНОЙ ОБРАБОТКИ ИНФОРМАЦИИ ПРОГРАММЕ НЕОБХОДИМ'
press Enter
wait_for_page snaps/003.txt
show "Table 1 and the prompt"
prompt_row=$(pane | grep -n 'ВВЕДИТЕ ТИП ЗАДАЧИ' | cut -d: -f1)
[[ -n "$prompt_row" ]] || fail "no prompt"
expect_cells "$prompt_row" 10 '* ? * ВВЕДИТЕ ТИП ЗАДАЧИ'

# Typing is echoed right behind the prompt, and Backspace takes it back.
press 1 2
wait_for_text 'ВВЕДИТЕ ТИП ЗАДАЧИ12'
press BSpace BSpace
deadline=$((SECONDS + 10))
while pane | grep -qF 'ВВЕДИТЕ ТИП ЗАДАЧИ1' && ((SECONDS < deadline)); do sleep 0.05; done
expect_cells "$prompt_row" 34 '  '
press 0 Enter
wait_for_page snaps/004.txt
show "the answer and the change question"
wait_for_text '                           ТИП ЗАДАЧИ -  0'
press 0 Enter

# The plot: its text as text, the drawing as thin symbols around it.
wait_for_text 'PRESS KEY " ENTER "'
show "the plot"
[[ -f snaps/005.png ]] || fail "no snapshot at the plot's pause"
# Every legend value, both end temperatures with their unit.
for value in -16 -6 4 14; do
    pane | grep -qE "^.{66} +$value( |$)" || fail "legend value $value not in columns 67-72"
done
pane | grep -qF -- ' -26  °C ' || fail "base temperature"
pane | grep -qF -- '  20  °C ' || fail "end temperature"
symbols=$(pane | grep -oP '[\x{2801}-\x{28FF}]' | wc -l)
((symbols > 1000)) || fail "the drawing is not there ($symbols Braille symbols)"
# Each isotherm in its own colour, the legend value in the same one, on the
# plot's dark red background.
for colour in '85;255;85:-16' '85;255;255:-6' '255;85;85:4' '255;85;255:14'; do
    rgb=${colour%%:*} value=${colour#*:}
    pane_colours | grep -qP "\e\[38;2;${rgb}m +$value " || fail "legend value $value not in $rgb"
    cells_in_colour=$(pane_colours | perl -CSD -ne 'while (/\e\[38;2;'"$rgb"'m([^\e]*)/g) { my $run = $1; $n += () = $run =~ /[\x{2801}-\x{28FF}]/g } END { print $n + 0 }')
    ((cells_in_colour >= 20)) || fail "isotherm $value in $rgb: only $cells_in_colour symbols"
done
pane_colours | grep -qF '48;2;28;0;0' || fail "not on the plot's background 7,0,0"

# ENTER ends the run; the stop message stays in the terminal.
press Enter
finished_with 0
wait_for_text 'Stop - Program terminated.'
show "after the run"

# The plot stays above it, in its colours; the message itself takes none (the
# capture may open its line by going back to the default ones).
pane | grep -q 'PRESS KEY " ENTER "' || fail "the plot is not left on the terminal after the run"
pane_colours | grep 'Stop - Program terminated.' | sed 's/\x1b\[\(0\|39\|49\|39;49\)m//g' | grep -qF $'\e' &&
  fail "the stop message is not plain text"
[[ -f snaps/006.txt ]] || fail "no final snapshot"
echo "PASS"
