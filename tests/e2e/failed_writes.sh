#!/usr/bin/env bash
# A record that cannot be written fails the run: the trace, a snapshot (PNG
# or text dump), the field dump and the plain display's output each end the
# run with status 1 and one report naming what could not be written and why.
# A closed pipe still ends the run by SIGPIPE, and a run cut short keeps the
# trace it had made.
. "$(dirname "$0")/checks_common.bash" "$@"
answers='\n\n0\n0\n\n'

# Snapshot files that cannot be made: a folder stands where the file goes.
mkdir -p "$scratch/png-blocked/001.png" "$scratch/txt-blocked/001.txt"
# A trace that fills up in the middle of the plot: a file size limit, with
# SIGXFSZ ignored so that the write itself fails.
limited_trace() { (trap '' XFSZ; ulimit -f 8; exec "$prog" --display=plain --trace "$scratch/limited.txt"); }

# name | shell command run in the field folder | report expected on the error output
while IFS='|' read -r name command report; do
  [ -n "$name" ] || continue
  (cd "$field" && printf "$answers" | eval "$command" 2>"$scratch/err"); status=$?
  [ $status -eq 1 ] || fail "$name: status $status, not 1"
  grep -qxF "varnplot: $report" "$scratch/err" ||
    fail "$name: the report is not 'varnplot: $report' but: $(cat "$scratch/err")"
  [ "$(grep -c 'cannot write' "$scratch/err")" -eq 1 ] || fail "$name: not reported exactly once: $(cat "$scratch/err")"
done <<EOF_CASES
trace on a full device|"\$prog" --display=plain --trace /dev/full >/dev/null|cannot write the trace file /dev/full: No space left on device
trace that reaches the file size limit|limited_trace >/dev/null|cannot write the trace file $scratch/limited.txt: File too large
field dump to a full device|"\$prog" --dump-field >/dev/full|cannot write standard output: No space left on device
plain display to a full device|"\$prog" --display=plain >/dev/full|cannot write standard output: No space left on device
PNG snapshot that cannot be made|"\$prog" --display=plain --snapshot-dir "$scratch/png-blocked" >/dev/null|cannot write $scratch/png-blocked/001.png: Is a directory
text snapshot that cannot be made|"\$prog" --display=plain --snapshot-dir "$scratch/txt-blocked" >/dev/null|cannot write $scratch/txt-blocked/001.txt: Is a directory
EOF_CASES

# A closed pipe: the usual end by SIGPIPE (141), and the trace made up to
# then is whole lines of the full trace. The pipe's reader is gone before
# the program starts, so the first page already finds it closed.
(cd "$field" && printf "$answers" | "$prog" --display=plain --trace "$scratch/full.txt" >/dev/null) ||
  fail "reference run failed"
printf "$answers" >"$scratch/answers"
status=$(cd "$field" && python3 -c '
import os, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
with open(sys.argv[2]) as answers, open(sys.argv[3], "w") as err:
    run = subprocess.run([sys.argv[1], "--display=plain", "--trace", sys.argv[4]],
                         stdin=answers, stdout=write_end, stderr=err)
print(128 - run.returncode if run.returncode < 0 else run.returncode)
' "$prog" "$scratch/answers" "$scratch/err" "$scratch/piped.txt")
[ "$status" = 141 ] || fail "closed pipe: status $status, not 141 (SIGPIPE)"
[ -s "$scratch/err" ] && fail "closed pipe: a report: $(cat "$scratch/err")"
size=$(stat -c %s "$scratch/piped.txt")
[ "$size" -gt 0 ] && cmp -s -n "$size" "$scratch/piped.txt" "$scratch/full.txt" &&
  [ "$(tail -c 1 "$scratch/piped.txt" | od -An -c | tr -d ' ')" = '\n' ] ||
  fail "closed pipe: the trace left is not whole lines of the full trace"

[ "$failures" -eq 0 ] && echo "failed writes: all checks passed"
[ "$failures" -eq 0 ]
