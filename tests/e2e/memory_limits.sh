#!/usr/bin/env bash
# Memory that runs out ends a run with the program's own line and status 1,
# never an abort or a crash: a plain run with a trace under every limit of
# the address space, in steps, from one under which the program cannot even
# be loaded up to one it does not notice.
. "$(dirname "$0")/checks_common.bash" "$@"
case "$prog" in
*sanitize*) echo "memory limits: skipped, the sanitizers reserve more address space than any limit leaves"; exit 77 ;;
esac
answers='\n\n0\n0\n\n'
run_limited() {  # run_limited KB: status of a run under that limit
  (cd "$field" && rm -f trace.txt && ulimit -v "$1" &&
    printf "$answers" | "$prog" --display=plain --trace trace.txt >"$scratch/out" 2>"$scratch/err")
}
(cd "$field" && printf "$answers" | "$prog" --display=plain --trace trace.txt >"$scratch/reference.out") ||
  fail "the run without a limit failed"
cp "$field/trace.txt" "$scratch/reference.trace"

# Up from 3 MB in steps of 40 kB, until ten runs in a row are not held up.
whole=0 tried=0 told=0
for ((kb = 3072; kb < 262144 && whole < 10; kb += 40)); do
  run_limited $kb 2>/dev/null
  status=$?
  tried=$((tried + 1))
  case $status in
  0)
    whole=$((whole + 1))
    cmp -s "$scratch/out" "$scratch/reference.out" && cmp -s "$field/trace.txt" "$scratch/reference.trace" ||
      fail "$kb kB: status 0 with another output or trace"
    ;;
  1)
    whole=0 told=$((told + 1))
    grep -qx 'varnplot: not enough memory\|varnplot: cannot make .*: \(insufficient\|out of\) memory' "$scratch/err" &&
      [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "$kb kB: status 1 with: $(head -c 300 "$scratch/err")"
    ;;
  127)
    # The loader could not map the program: nothing of it ran yet.
    whole=0
    grep -q 'error while loading shared libraries\|cannot allocate TLS' "$scratch/err" ||
      fail "$kb kB: status 127 with: $(head -c 300 "$scratch/err")"
    ;;
  *) whole=0 && fail "$kb kB: status $status with: $(head -c 300 "$scratch/err")" ;;
  esac
done
[ "$whole" -ge 10 ] || fail "no limit up to 256 MB let the run through"
[ "$told" -gt 0 ] || fail "no limit ran out of memory inside the program ($tried tried)"

[ "$failures" -eq 0 ] && echo "memory limits: all checks passed ($tried limits, $told ran out inside the program)"
[ "$failures" -eq 0 ]
