#!/usr/bin/env bash
# Started as the desktop entry starts it (varnplot --desktop %f), from an
# installed tree, under a virtual X server, in an empty home folder:
# - from the menu (no file): the window offers the installed examples; one
#   chosen runs to its end; 0 leaves; the home folder stays empty;
# - "Open with" on a file that is not a VARNFLD: the refusal stands in the
#   window until a key is pressed, status 2, and on the error output too.
set -u
prog=$1 src=$2 scratch=$3
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$(dirname "$prog")" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 ||
  { echo "FAIL: cmake --install: $(tail -n 5 "$scratch/install.log")"; exit 1; }
installed="$scratch/prefix/bin/varnplot"
exec_line=$(sed -n 's/^Exec=//p' "$scratch/prefix/share/applications/varnplot.desktop")
[ "$exec_line" = 'varnplot --desktop %f' ] || fail "the desktop entry runs '$exec_line'"
home="$scratch/home"
mkdir -p "$home"

source "$(dirname "$0")/x_server.bash"
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; stop_x_server TERM; wait 2>/dev/null' EXIT
start_x_server || { echo "FAIL: $x_server_problem"; exit 1; }

keys() { xdotool key --delay 80 "$@"; }
# The desktop starts programs in the home folder, with nothing else on the
# command line than the entry's Exec gives (the %f left out for the menu).
start() {  # name, then the file (if any); snapshots of the run go to $scratch/NAME
  local name=$1; shift
  wid=""
  mkdir -p "$scratch/$name"
  (cd "$home" && exec env HOME="$home" "$installed" --desktop "$@" --snapshot-dir "$scratch/$name" \
      >"$scratch/$name.out" 2>"$scratch/$name.err") &
  pid=$!
  await_window "$pid" || { fail "$name: no window: $(cat "$scratch/$name.err")"; return 1; }
  xdotool windowfocus "$wid" 2>/dev/null
}
finished() {  # name, status wanted
  local status
  wait_for 20 eval '! alive "$pid"' || { fail "$1: the program did not end"; kill $pid; }
  wait $pid; status=$?
  pid=""
  [ "$status" -eq "$2" ] || fail "$1: status $status, not $2: $(cat "$scratch/$1.err")"
}
page_shows() { [ -s "$scratch/$1/$2.txt" ] && head -n 25 "$scratch/$1/$2.txt" | grep -qF -- "$3"; }
# Never with no window: import would wait for a click on the screen.
shot() { [ -n "$wid" ] && import -window "$wid" "png:$scratch/$1.png" 2>/dev/null; }
# A screenshot NAME taken now in which more than `share` of the pixels have
# the colour #RRGGBB: the window shows what the model has drawn.
shot_shows() {  # name colour share
  local seen
  shot "$1" && seen=$(convert "$scratch/$1.png" -fill black +opaque "$2" -fill white -opaque "$2" \
    -format '%[fx:mean]' info: 2>/dev/null) && [ -n "$seen" ] && awk -v s="$seen" -v w="$3" 'BEGIN { exit !(s > w) }'
}
# From the menu: the examples, one chosen, a whole run.
start menu
wait_for 10 page_shows menu 001 'ПРИМЕРЫ ТЕМПЕРАТУРНЫХ ПОЛЕЙ' || fail "menu: no list of examples: $(head -n 25 "$scratch/menu/001.txt" 2>/dev/null)"
for text in 'наружный угол кирпичных стен' 'Свой файл VARNFLD' 'varnplot ПАПКА' 'ВВЕДИТЕ НОМЕР ПРИМЕРА'; do
  page_shows menu 001 "$text" || fail "menu: the page does not say '$text'"
done
# The console's light grey.
wait_for 10 shot_shows menu-examples '#AAAAAA' 0.001 || fail "menu: the window does not show the list"
keys 7 Return
wait_for 10 page_shows menu 002 'Нет такого примера' || fail "menu: a number of no example is not answered"
keys 3 Return
wait_for 10 page_shows menu 003 'КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ' || fail "menu: example 3 did not start"
keys Return Return 1 Return 0 Return
# The plot's wait has its snapshot, and the window then shows the plot's
# background (mode 18's entry 0 after SetBackground 7).
wait_for 10 test -s "$scratch/menu/007.png" || fail "menu: the plot was not reached"
wait_for 10 shot_shows menu-plot '#1C0000' 0.5 || fail "menu: the window does not show the plot"
keys Return
finished menu 0
[ -z "$(ls -A "$home")" ] || fail "menu: the home folder holds $(ls -A "$home")"

# From the menu, and leaving at once.
start leave
wait_for 10 page_shows leave 001 'ВВЕДИТЕ НОМЕР ПРИМЕРА' || fail "leave: no list of examples"
keys 0 Return
finished leave 0
[ -z "$(ls -A "$home")" ] || fail "leave: the home folder holds $(ls -A "$home")"

# "Open with" on a file that is no VARNFLD: the reason in the window, in the
# console's light grey.
printf 'some notes\n' >"$scratch/notes.txt"
start refused "$scratch/notes.txt"
wait_for 10 shot_shows refused '#AAAAAA' 0.001 || fail "refused: no report in the window"
kill -0 $pid 2>/dev/null || fail "refused: the window did not wait for a key"
keys space
finished refused 2
grep -qF "is neither a folder nor a file named VARNFLD" "$scratch/refused.err" ||
  fail "refused: the error output says: $(cat "$scratch/refused.err")"
[ -z "$(ls -A "$home")" ] || fail "refused: the home folder holds $(ls -A "$home")"

[ $failures -eq 0 ] && echo "desktop start: all checks passed"
exit $((failures > 0))
