#!/bin/bash
# The terminal display at the sizes people have: the common 80x24 and tmux's
# 80x23 show the whole title page without a warning (its blank rows give
# way), and the symbol plot follows the pane, smaller at 60x20 and larger at
# 120x40 and 200x60, its legend and labels always there as text.
PROGRAM=$1 SOURCE=$2 SCRATCH=$3
. "$SOURCE/tests/e2e/terminal_common.bash"

enter_scratch_with_field

# The pane's lines, with the column (1-based, in characters) at which the
# text $1 ends on each line that holds it as a word of its own.
ends_of() {
    pane | WORD=$1 perl -CSD -ne 'while (/(?<![\d-])\Q$ENV{WORD}\E(?!\d)/g) { print "$. ", pos(), "\n" }'
}

# The legend: each level once, one row below the other, right-aligned; the
# two end temperatures with their unit; the prompt.
check_plot_text() {
    local where=$1 previous=0 column="" value line end
    for value in -16 -6 4 14; do
        read -r line end < <(ends_of "$value" | awk -v p="$previous" '$1 > p' | head -n 1)
        [[ -n "${line:-}" ]] || fail "$where: legend value $value not shown"
        [[ -z "$column" || "$end" == "$column" ]] || fail "$where: legend value $value ends at column $end, not $column"
        column=$end previous=$line
    done
    pane | grep -qF -- '-26  °C' || fail "$where: the base temperature is not shown"
    pane | grep -qF -- '20  °C' || fail "$where: the end temperature is not shown"
    pane | grep -qF 'PRESS KEY " ENTER "' || fail "$where: no prompt"
    pane | grep -qF 'too small' && fail "$where: a warning though the plot fits"
    return 0
}

# Columns from the first to the last that hold a Braille symbol.
plot_width() {
    pane | perl -CSD -ne 'while (/[\x{2801}-\x{28FF}]/g) { my $c = pos(); $min = $c if !defined $min || $c < $min;
        $max = $c if $c > $max } END { print $max - $min + 1 }'
}

for size in 80x24 80x23; do
    columns=${size%x*} rows=${size#*x}
    start_pane "$columns" "$rows" COLORTERM=truecolor
    run_program --display=terminal
    wait_for_text 'ДЛЯ НАЧАЛА РАБОТЫ НАЖМИТЕ КЛАВИШУ "ENTER"'
    show "title page on $size"
    for text in 'КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ' 'П Р О Г Р А М М А' 'ГРАФИЧЕСКИЙ ВЫВОД НА ЭКРАН' 'версия 1 *  февраль 1994 (учебная)'; do
        pane | grep -qF -- "$text" || fail "$size: the title page lost '$text'"
    done
    pane | grep -qF 'too small' && fail "$size: a warning though only blank rows were left out"
    title_to_plot 1
    wait_for_text 'PRESS KEY " ENTER "'
    show "plot on $size"
    check_plot_text "$size"
    press Enter
    finished_with 0
    cleanup
done

# The symbol plot at each size: how wide it is drawn (the grid's steps keep
# its lines evenly spaced), and its text.
for case in 60x20:48 120x40:96 200x60:160; do
    size=${case%:*} width=${case#*:}
    columns=${size%x*} rows=${size#*x}
    start_pane "$columns" "$rows" COLORTERM=truecolor
    run_program --display=terminal
    title_to_plot 1
    wait_for_text 'PRESS KEY " ENTER "'
    show "plot on $size"
    check_plot_text "$size"
    # The frame stands a few pixels in from the screen's edges.
    got=$(plot_width)
    ((got <= width && got >= width - width / 40 - 1)) || fail "$size: the plot is $got columns wide, not $width"
    press Enter
    finished_with 0
    cleanup
done
echo "PASS"
