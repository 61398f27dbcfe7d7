#!/usr/bin/env bash
# Runs started with a standard stream closed. No file the run opens takes the
# stream's place: the pages never land in the trace, nor a report; the
# stream's own use fails as on a closed descriptor and is reported as any
# failed write is. --help and --version fail as well when their text cannot
# be written.
. "$(dirname "$0")/checks_common.bash" "$@"
answers='\n\n0\n0\n\n'
printf "$answers" >"$scratch/answers"
printf '\n\nx\n' >"$scratch/bad-answer"
bad_descriptor="cannot write standard output: Bad file descriptor"

# A trace holds only trace lines: an operation's name, then its fields.
only_trace_lines() { ! grep -qvE '^[A-Z][A-Za-z]+( [-0-9a-f.e+]*)*$' "$1"; }

# name | redirections of the run (closing one stream) | options | status | report on the error output
while IFS='|' read -r name redirect options want report; do
  [ -n "$name" ] || continue
  rm -f "$scratch/t" "$scratch/err"
  (cd "$field" && eval "exec $redirect" && exec "$prog" $options) 2>>"$scratch/err"; status=$?
  [ "$status" = "$want" ] || fail "$name: status $status, not $want"
  if [ -n "$report" ]; then
    grep -qxF "varnplot: $report" "$scratch/err" || fail "$name: the report is not 'varnplot: $report': $(cat "$scratch/err")"
    [ "$(grep -c 'varnplot:' "$scratch/err")" -eq 1 ] || fail "$name: not one report: $(cat "$scratch/err")"
  fi
  if [ -e "$scratch/t" ]; then
    only_trace_lines "$scratch/t" || fail "$name: the trace holds more than trace lines: $(grep -vE '^[A-Z]' "$scratch/t" | head -n 3)"
    grep -q '^SetMode\|^ClearScreen' "$scratch/t" || fail "$name: the trace holds no screen call"
  fi
done <<EOF_CASES
standard output closed|>&- <"$scratch/answers"|--display=plain|1|$bad_descriptor
standard output closed, traced|>&- <"$scratch/answers"|--display=plain --trace $scratch/t|1|$bad_descriptor
standard output closed, field dump|>&- </dev/null|--dump-field|1|$bad_descriptor
standard input closed|<&- >/dev/null|--display=plain|1|
standard input closed, traced|<&- >/dev/null|--display=plain --trace $scratch/t|1|
standard error closed|2>&- <"$scratch/answers" >/dev/null|--display=plain|0|
standard error closed, traced|2>&- <"$scratch/answers" >/dev/null|--display=plain --trace $scratch/t|0|
standard error closed, an error, traced|2>&- <"$scratch/bad-answer" >/dev/null|--display=plain --trace $scratch/t|1|
help to a full device|>/dev/full|--help|1|cannot write standard output: No space left on device
help with standard output closed|>&-|--help|1|$bad_descriptor
version with standard output closed|>&-|--version|1|$bad_descriptor
version to a full device|>/dev/full|--version|1|cannot write standard output: No space left on device
EOF_CASES

# A closed standard input is a keyboard at its end, as /dev/null is.
(cd "$field" && exec "$prog" --display=plain <&- >/dev/null 2>"$scratch/err")
grep -q '^- end of file: the keyboard input ended' "$scratch/err" || fail "standard input closed: $(cat "$scratch/err")"
# An error report with standard error closed is in no file of the run.
(cd "$field" && exec "$prog" --display=plain --trace "$scratch/t" --snapshot-dir "$scratch/shots" \
    <"$scratch/bad-answer" >/dev/null 2>&-)
grep -rlq 'run-time error' "$scratch/t" "$scratch/shots" && fail "standard error closed: the report landed in a file of the run"
# With the streams open, --help and --version still say what they say.
"$prog" --help | grep -q '^Usage: varnplot' || fail "--help printed no usage"
"$prog" --version | grep -q '^varnplot [0-9]' || fail "--version printed no version"

[ "$failures" -eq 0 ] && echo "closed standard streams: all checks passed"
[ "$failures" -eq 0 ]
