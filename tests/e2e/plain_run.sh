#!/usr/bin/env bash
# Whole runs with --display=plain: the normal end, runs cut short, a missing
# field file, the command line, and what a plain run costs.
. "$(dirname "$0")/checks_common.bash" "$@"

# A whole run: two pauses, type 0, no changes, the pause on the plot.
out=$(cd "$field" && printf '\n\n0\n0\n\n' | "$prog" --display=plain 2>"$scratch/err"); status=$?
[ $status -eq 0 ] || fail "normal run: status $status"
[ "$(printf '%s\n' "$out" | tail -n 1)" = "Stop - Program terminated." ] || fail "normal run: last line is not the stop message"
[ -s "$scratch/err" ] && fail "normal run wrote to the error output: $(cat "$scratch/err")"
printf '%s' "$out" | grep -q $'\x1b' && fail "plain output holds an escape sequence"
printf '%s' "$out" | grep -q 'ТИП ЗАДАЧИ' || fail "plain output lacks the dialogue"
printf '%s' "$out" | grep -q 'PRESS KEY' || fail "plain output lacks the plot's pause"

# Input that ends too early: the report on the error output, status 1.
for input in '' '\n' '\n\n' '\n\n0\n' '\n\n0\n0\n'; do
  (cd "$field" && printf "$input" | "$prog" --display=plain >/dev/null 2>"$scratch/err"); status=$?
  [ $status -eq 1 ] || fail "input '$input': status $status, not 1"
  grep -q '^run-time error F[0-9]\{4\}: READ(CON)$' "$scratch/err" || fail "input '$input': no report naming CON: $(cat "$scratch/err")"
done

# An answer that is not a number.
(cd "$field" && printf '\n\nx\n' | "$prog" --display=plain >/dev/null 2>"$scratch/err"); status=$?
[ $status -eq 1 ] || fail "answer x: status $status"
grep -q 'READ(CON)' "$scratch/err" || fail "answer x: no report"

# No field file: the report is the only output, and an empty file is left.
empty="$scratch/empty" && mkdir -p "$empty"
out=$(cd "$empty" && printf '\n\n0\n0\n\n' | "$prog" --display=plain 2>"$scratch/err"); status=$?
[ $status -eq 1 ] || fail "no field file: status $status"
[ -z "$out" ] || fail "no field file: output on stdout: $out"
grep -q '^run-time error F[0-9]\{4\}: READ(VARNFLD)$' "$scratch/err" || fail "no field file: report: $(cat "$scratch/err")"
[ -f "$empty/VARNFLD" ] && [ ! -s "$empty/VARNFLD" ] || fail "no field file: no empty VARNFLD left"
grep -qxF -- '- run varnplot in a folder that holds a VARNFLD, or give that folder as its argument (varnplot FOLDER)' \
  "$scratch/err" || fail "no field file: no advice: $(cat "$scratch/err")"

# The field dump reads the same file.
(cd "$field" && "$prog" --dump-field >"$scratch/dump" 2>"$scratch/err"); status=$?
[ $status -eq 0 ] || fail "dump: status $status"
[ "$(wc -l <"$scratch/dump")" -eq 40 ] || fail "dump: not 40 lines"
[ "$(sed -n 21p "$scratch/dump" | cut -d' ' -f1-3)" = "-26 -26 -24.6" ] || fail "dump: line 21: $(sed -n 21p "$scratch/dump")"

# The command line.
check_status() {  # expected status, then the arguments
  local want=$1; shift
  (cd "$field" && "$prog" "$@" </dev/null >"$scratch/out" 2>"$scratch/err"); local got=$?
  [ $got -eq "$want" ] || fail "varnplot $*: status $got, not $want"
}
check_status 0 --help
grep -q -- '--snapshot-dir' "$scratch/out" || fail "--help does not list the options"
for word in VARNPLOT_GRAPHICS 'symbols|sixel|kitty|iterm|none' ENTER Backspace Ctrl-C Ctrl-D Ctrl-L Ctrl-Z; do
  grep -qF -- "$word" "$scratch/out" || fail "--help does not name $word"
done
check_status 0 --version
check_status 2 --bogus
check_status 2 --display=colour
check_status 2 --display
check_status 2 extra-argument
check_status 2 --display=terminal
grep -q 'terminal' "$scratch/err" || fail "--display=terminal without a terminal: no reason given"
(cd "$field" && env -u DISPLAY -u WAYLAND_DISPLAY "$prog" --display=window </dev/null >/dev/null 2>"$scratch/err"); status=$?
[ $status -eq 2 ] || fail "--display=window without a display: status $status"

# FOLDER: a run from another folder works in the one named, or in the folder
# of the VARNFLD named; --trace and --snapshot-dir still name files of the
# folder the user started in.
elsewhere="$scratch/elsewhere" && mkdir -p "$elsewhere"
for named in "$field" "$field/VARNFLD" "../field" "../field/VARNFLD"; do
  rm -rf "$elsewhere"/*
  out=$(cd "$elsewhere" && printf '\n\n0\n0\n\n' |
        "$prog" --display=plain --trace run.trace --snapshot-dir snaps "$named" 2>"$scratch/err"); status=$?
  [ $status -eq 0 ] || fail "varnplot $named from elsewhere: status $status: $(cat "$scratch/err")"
  [ "$(printf '%s\n' "$out" | tail -n 1)" = "Stop - Program terminated." ] || fail "varnplot $named: no whole run"
  [ -s "$elsewhere/run.trace" ] && [ -f "$elsewhere/snaps/006.png" ] ||
    fail "varnplot $named: trace or snapshots not in the folder started in"
done
[ ! -e "$field/run.trace" ] && [ ! -e "$field/snaps" ] || fail "FOLDER: trace or snapshots went into FOLDER"
# A missing field file in FOLDER: reported with its absolute folder, created there.
mkdir -p "$scratch/nofield"
(cd "$elsewhere" && "$prog" --display=plain ../nofield </dev/null >/dev/null 2>"$scratch/err"); status=$?
[ $status -eq 1 ] || fail "FOLDER without VARNFLD: status $status"
grep -qF "no VARNFLD in the folder $(cd "$scratch/nofield" && pwd -P)," "$scratch/err" ||
  fail "FOLDER without VARNFLD: the report does not name the folder: $(cat "$scratch/err")"
[ -f "$scratch/nofield/VARNFLD" ] || fail "FOLDER without VARNFLD: no empty VARNFLD left there"
# What is neither a folder nor a VARNFLD is a bad command line.
printf 'x\n' >"$scratch/other.txt"
for named in "$scratch/other.txt" "$scratch/missing" "$scratch/missing/VARNFLD"; do
  (cd "$elsewhere" && "$prog" --display=plain "$named" </dev/null >/dev/null 2>"$scratch/err"); status=$?
  [ $status -eq 2 ] || fail "varnplot $named: status $status, not 2"
  grep -q '^varnplot: FOLDER ' "$scratch/err" || fail "varnplot $named: no reason: $(cat "$scratch/err")"
done
check_status 2 "$field" "$field"
(cd "$elsewhere" && "$prog" --display=plain $'gone\e[2J' </dev/null >/dev/null 2>"$scratch/err")
grep -qxF 'varnplot: FOLDER gone\x1b[2J does not exist' "$scratch/err" ||
  fail "FOLDER with a control character: $(od -c "$scratch/err" | head -n 3)"
# The field file guarded is the one in FOLDER; a relative --trace VARNFLD is
# a file of the folder started in, not the field file.
cp "$field/VARNFLD" "$scratch/VARNFLD.before"
(cd "$elsewhere" && "$prog" --display=plain --trace ../field/VARNFLD ../field </dev/null >/dev/null 2>"$scratch/err"); status=$?
[ $status -eq 2 ] && grep -q 'is the field file' "$scratch/err" ||
  fail "--trace at FOLDER's VARNFLD: status $status: $(cat "$scratch/err")"
cmp -s "$field/VARNFLD" "$scratch/VARNFLD.before" || fail "--trace at FOLDER's VARNFLD changed it"
rm -f "$elsewhere/VARNFLD"
(cd "$elsewhere" && printf '\n\n0\n0\n\n' | "$prog" --display=plain --trace VARNFLD ../field >/dev/null 2>"$scratch/err"); status=$?
[ $status -eq 0 ] && [ -s "$elsewhere/VARNFLD" ] && cmp -s "$field/VARNFLD" "$scratch/VARNFLD.before" ||
  fail "--trace VARNFLD with FOLDER: status $status, the trace not in the folder started in: $(cat "$scratch/err")"

# Snapshots: one per keyboard wait and one at the end.
(cd "$field" && printf '\n\n0\n0\n\n' | "$prog" --display=plain --snapshot-dir "$scratch/snaps" >/dev/null 2>&1)
count=$(ls "$scratch/snaps"/*.png 2>/dev/null | wc -l)
[ "$count" -eq 6 ] || fail "snapshots: $count PNG files, not 6"
[ -f "$scratch/snaps/001.txt" ] || fail "snapshots: no text dump of the title page"
[ -f "$scratch/snaps/005.txt" ] && fail "snapshots: a text dump of the plot"

# A plain run stays small.
if [ -x /usr/bin/time ]; then
  (cd "$field" && printf '\n\n0\n0\n\n' | /usr/bin/time -f '%M' -o "$scratch/rss" "$prog" --display=plain >/dev/null 2>&1)
  rss=$(tail -n 1 "$scratch/rss")
  case "$prog" in *sanitize*) ;; *) [ "$rss" -lt 10240 ] || fail "plain run peak memory ${rss} KB, not under 10 MB" ;; esac
fi

[ $failures -eq 0 ] && echo "plain runs: all checks passed"
exit $((failures > 0))
