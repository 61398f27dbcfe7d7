#!/usr/bin/env bash
# varn-heatsolver as a user runs it, and as a hostile one does: it makes the
# bundled field files, refuses what is faulty with one message and status 1
# (status 2 for a bad command line), and never leaves a partial, empty or
# replaced output file behind a failure: not past a file-size limit, not on
# a full device. Endless input does not grow its memory.
# Arguments: the solver, the source folder, a scratch folder.
set -u
solver=$(realpath "$1") source=$(realpath "$2") scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
cd "$scratch" || exit 1
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

passed=0 failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL $what"; failed=$((failed + 1)); fi
}
only() {  # only FOLDER NAMES...: the folder holds exactly these entries
  local folder=$1; shift
  [ "$(ls -A "$folder" | sort | tr '\n' ' ')" = "$([ $# -eq 0 ] || printf '%s\n' "$@" | sort | tr '\n' ' ')" ]
}

example="$source/examples/wall-corner"
"$solver" "$example/detail.txt" >stdout.fld 2>err.txt
check "makes the field file on standard output" test $? -eq 0
check "standard output holds the bundled field file" cmp -s stdout.fld "$example/VARNFLD"
check "a converged example warns of nothing" test ! -s err.txt
"$solver" --report --json report.json -o VARNFLD "$example/detail.txt" 2>report.txt
check "writes the field file with --output" cmp -s VARNFLD "$example/VARNFLD"
grep -q 'balance: ' report.txt && grep -q 'linear thermal transmittance psi' report.txt && grep -q 'fRsi' report.txt &&
  grep -q 'passed: below 1 % and 0.1 K' report.txt
check "the report has psi, fRsi and a passed mesh check" test $? -eq 0
python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); assert j["environments"][1]["name"]=="inside" and j["environments"][1]["heat_flow"]>0' report.json
check "the JSON report reads as JSON" test $? -eq 0

# A faulty description: status 1, FILE:LINE:COLUMN, the output untouched.
sed 's/^\(environment inside  *\)20 /\1warm /' "$example/detail.txt" >bad.txt
echo "keep me" >kept.fld
"$solver" -o kept.fld bad.txt 2>err.txt
check "a faulty description exits with status 1" test $? -eq 1
line=$(grep -n '^environment inside' bad.txt | cut -d: -f1)
column=$(awk '/^environment inside/ { print index($0, "warm") }' bad.txt)
check "the message names the file, line and column" grep -q "^bad.txt:$line:$column: 'warm' is not a number; " err.txt
check "the message is one line" test "$(wc -l <err.txt)" -eq 1
check "the output file is left alone" grep -qx 'keep me' kept.fld

printf '\xef\xbb\xbftitle BOM and CR LF\r\nmaterial b clay-brick\r\nenvironment o -26 0.04\r\nenvironment i 20 0.13\r\nrect o -10 0 0 100\r\nrect b 0 0 100 100\r\nrect i 100 0 110 100\r\n' >crlf.txt
"$solver" -o crlf.fld crlf.txt 2>err.txt
check "a byte-order mark and CR LF line ends are read" test $? -eq 0
sed 's/^material brick clay-brick/material \xd0\x92rick clay-brick/' "$example/detail.txt" >cyrillic.txt
"$solver" cyrillic.txt >/dev/null 2>err.txt
check "a Cyrillic letter is named by its code point" grep -q ':10: U+0412 CYRILLIC CAPITAL LETTER VE where a letter or number belongs; type the Latin B$' err.txt
printf 'title \033]0;owned\007\n' >escape.txt
"$solver" escape.txt >/dev/null 2>err.txt
check "control characters are spelt out, not echoed" grep -q '^escape.txt:1:7: control character \\x1b' err.txt
check "no escape byte reaches the error output" test "$(tr -d -c '\033\007' <err.txt | wc -c)" -eq 0

# The command line.
"$solver" missing.txt 2>err.txt
check "a missing description exits with status 1" test $? -eq 1
check "and says why" grep -q '^missing.txt: cannot open: No such file or directory$' err.txt
mkdir folder
"$solver" folder 2>err.txt
check "a folder as the description exits with status 1" test $? -eq 1
check "and says it is a folder" grep -q '^folder: is a folder, not a description' err.txt
"$solver" >/dev/null 2>&1
check "no description is a usage error" test $? -eq 2
"$solver" --frobnicate "$example/detail.txt" >/dev/null 2>&1
check "an unknown option is a usage error" test $? -eq 2
"$solver" -o '' "$example/detail.txt" >out.txt 2>err.txt
check "-o '' is a usage error" test $? -eq 2
check "-o '' writes nothing to standard output" test ! -s out.txt
cp "$example/detail.txt" own.txt && ln own.txt own-link.txt && ln -s own.txt own-symlink.txt
for name in own.txt ./own.txt own-link.txt own-symlink.txt; do
  "$solver" -o "$name" own.txt 2>err.txt
  check "-o $name (the description) is a usage error" test $? -eq 2
done
check "the description is left as it was" cmp -s own.txt "$example/detail.txt"

# Failed writes leave the old file whole and nothing beside it.
mkdir limited && echo "old field" >limited/VARNFLD
(ulimit -f 2; exec "$solver" -o limited/VARNFLD "$example/detail.txt") 2>err.txt
check "past a file-size limit the run fails with status 1" test $? -eq 1
check "and names the reason" grep -q 'limited/VARNFLD: cannot write: File too large' err.txt
check "the old field file is kept whole" grep -qx 'old field' limited/VARNFLD
check "no partial file is left beside it" only limited VARNFLD
mkdir fresh
(ulimit -f 2; exec "$solver" -o fresh/VARNFLD "$example/detail.txt") 2>/dev/null
check "past a file-size limit no new file is left" only fresh
(trap '' XFSZ; ulimit -f 2; exec "$solver" --json fresh/report.json -o fresh/VARNFLD "$example/detail.txt") 2>/dev/null
check "nor with SIGXFSZ ignored already" only fresh
if [ -w /dev/full ]; then
  "$solver" -o /dev/full "$example/detail.txt" 2>err.txt
  check "a full device fails with status 1" test $? -eq 1
  check "and says so" grep -q '/dev/full: cannot write: No space left on device' err.txt
  "$solver" "$example/detail.txt" >/dev/full 2>err.txt
  check "a full standard output fails with status 1" test $? -eq 1
fi
chmod 640 kept.fld && ln -s kept.fld link.fld
"$solver" -o link.fld "$example/detail.txt" 2>/dev/null
check "a link named by -o is kept and its file replaced" test -L link.fld -a "$(stat -c %a kept.fld)" = 640
check "with the new field" cmp -s kept.fld "$example/VARNFLD"

# Outputs in two spellings, through a dangling link, and a name as long as
# a name can be.
"$solver" -o same2 --json ./same2 "$example/detail.txt" 2>err.txt
check "-o same2 --json ./same2 is a usage error" test $? -eq 2
check "and nothing is written" test ! -e same2
mkdir dangling && ln -s made.fld dangling/link.fld
"$solver" -o dangling/link.fld "$example/detail.txt" 2>err.txt
check "-o naming a dangling link makes the file it names" cmp -s dangling/made.fld "$example/VARNFLD"
check "and keeps the link" test -L dangling/link.fld
long=$(printf 'n%.0s' $(seq 255))
mkdir longname
"$solver" -o "longname/$long" "$example/detail.txt" 2>err.txt
check "a 255-byte file name is written" cmp -s "longname/$long" "$example/VARNFLD"
check "and nothing is left beside it" only longname "$long"

# Standard output that is the description.
cp "$example/detail.txt" d.txt
"$solver" d.txt >>d.txt 2>err.txt
check ">> the description is a usage error" test $? -eq 2
"$solver" d.txt 1<>d.txt 2>err.txt
check "1<> the description is a usage error" test $? -eq 2
check "and the description is left as it was" cmp -s d.txt "$example/detail.txt"
check "the message says it is standard output" grep -q '^varn-heatsolver: standard output is the description itself' err.txt

# An output asked for that cannot be written whole fails the run.
if [ -w /dev/full ]; then
  echo "old field" >kept2.fld
  "$solver" -r -o kept2.fld "$example/detail.txt" 2>/dev/full
  check "a report to a full error output fails with status 1" test $? -eq 1
  check "before the field file is replaced" grep -qx 'old field' kept2.fld
  for option in --help --version --materials; do
    "$solver" $option >/dev/full 2>err.txt
    check "$option to a full device fails with status 1" test $? -eq 1
    check "$option to a full device says it was standard output" \
      grep -q '^varn-heatsolver: standard output: cannot write: No space left on device$' err.txt
  done
fi
"$solver" -r -o kept2.fld "$example/detail.txt" 2>&-
check "a report to a closed error output fails with status 1" test $? -eq 1
"$solver" -o closed.fld "$example/detail.txt" 2>&- >&-
check "with standard output and error closed -o still writes the field" cmp -s closed.fld "$example/VARNFLD"

# A FIFO: refused without a reader, and never holding an ending signal.
mkfifo fifo
timeout 20 "$solver" -o fifo "$example/detail.txt" 2>err.txt
check "-o naming a FIFO without a reader is a usage error" test $? -eq 2
check "and says so" grep -q "^varn-heatsolver: fifo: is a FIFO that no process reads" err.txt
# wait_for SECONDS COMMAND...: until the command succeeds, or fails after the deadline.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $deadline ] || return 1; sleep 0.05; done
}
temporary_in() { ls -A "$1" | grep -q "^\\."; }
# The report goes into a FIFO that is full and not read, so the run waits
# in its write while the new field file lies beside VARNFLD: the signal
# that comes then must find nothing left beside the outputs, the old field
# file kept.
if command -v python3 >/dev/null; then
  for signal in TERM INT HUP; do
    rm -rf o full && mkdir o && echo "old field" >o/VARNFLD && mkfifo o/r.json
    python3 -c '
import os, sys, time
reader = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
writer = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK)
try:
    while True: os.write(writer, b"x" * 4096)
except BlockingIOError:
    pass
open(sys.argv[2], "w").close()
time.sleep(60)' o/r.json full &
    reader=$!
    wait_for 20 test -e full
    # A command started in the background gets SIGINT ignored; a user's run has it.
    env --default-signal=INT "$solver" -o o/VARNFLD --json o/r.json "$example/detail.txt" 2>err.txt &
    run=$!
    wait_for 20 temporary_in o
    check "SIG$signal: the run waits in its write with a new file beside the outputs" test $? -eq 0
    kill -$signal $run
    wait $run
    status=$?
    kill $reader 2>/dev/null; wait $reader 2>/dev/null
    check "SIG$signal ends a run waiting to write by that signal" test $status -eq $((128 + $(kill -l $signal)))
    check "SIG$signal during the write leaves nothing beside the outputs" only o VARNFLD r.json
    check "SIG$signal during the write keeps the old field file" grep -qx 'old field' o/VARNFLD
  done
fi

# Memory that runs out ends the run with its own line and status 1, at
# every limit of the address space in steps of 200 kB, from one under which
# the program cannot be loaded to one it does not notice. The sanitizers
# reserve more address space than any limit would leave them.
case "$solver" in
*sanitize*) echo "memory limits: skipped under the sanitizers" ;;
*)
  wrong="" whole=0 told=0
  for ((kb = 3072; kb < 262144 && whole < 5; kb += 200)); do
    (ulimit -v $kb; exec "$solver" -r --json limited.json "$example/detail.txt") >limited.fld 2>err.txt
    status=$?
    case $status in
    0) whole=$((whole + 1)) && cmp -s limited.fld "$example/VARNFLD" || wrong="$wrong ${kb}kB:partial" ;;
    1) whole=0 told=$((told + 1))
       grep -qE '^(varn-heatsolver|.*detail.txt): not enough memory' err.txt && [ "$(wc -l <err.txt)" -eq 1 ] ||
         wrong="$wrong ${kb}kB:$(head -c 80 err.txt)" ;;
    127) whole=0 && grep -q 'error while loading shared libraries\|cannot allocate TLS' err.txt ||
           wrong="$wrong ${kb}kB:127" ;;
    *) whole=0 wrong="$wrong ${kb}kB:status$status" ;;
    esac
  done
  check "under every memory limit the field, or one line and status 1 (wrong:${wrong:- none})" test -z "$wrong"
  check "some limits ran out inside the program ($told)" test "$told" -gt 0
  rm -f limited.json
  ;;
esac

# Endless input: refused at the line limit, in little memory.
peak() { /usr/bin/time -f %M -o peak.txt "$@"; }
if [ -x /usr/bin/time ]; then
  peak "$solver" /dev/zero 2>err.txt >/dev/null
  check "/dev/zero is refused with status 1" test $? -eq 1
  check "at the line limit" grep -q '^/dev/zero:1:4097: the line is longer than 4096 bytes' err.txt
  check "in under 64 MB" test "$(tail -n 1 peak.txt)" -lt 65536
  mkfifo endless
  (yes x | tr -d '\n' >endless) 2>/dev/null &
  timeout 20 /usr/bin/time -f %M -o peak.txt "$solver" endless 2>err.txt >/dev/null
  status=$?
  # A writer still waiting for a reader is let go: the FIFO opened and
  # closed again without waiting ends it by SIGPIPE.
  dd if=endless iflag=nonblock count=0 status=none 2>/dev/null
  wait
  check "a FIFO whose line never ends is refused with status 1" test $status -eq 1
  check "at the line limit" grep -q '^endless:1:4097: the line is longer than 4096 bytes' err.txt
  check "in under 64 MB" test "$(tail -n 1 peak.txt)" -lt 65536
fi

echo "varn-heatsolver command line: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
