#!/usr/bin/env bash
# The solver's command line: it makes a bundled field file again, reports a
# faulty description with its line and leaves the output file alone then.
# Arguments: the program, the source folder, a scratch folder; the solver is
# built beside the program.
set -u
program=$1 source=$2 scratch=$3
solver=$(dirname "$program")/varn-heatsolver
[ -x "$solver" ] || { echo "no $solver"; exit 77; }
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
cd "$scratch" || exit 1

passed=0 failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL $what"; failed=$((failed + 1)); fi
}

example="$source/examples/wall-corner"
"$solver" "$example/detail.txt" >stdout.fld 2>err.txt
check "makes the field file on standard output" test $? -eq 0
check "standard output holds the bundled field file" cmp -s stdout.fld "$example/VARNFLD"
"$solver" --report -o VARNFLD "$example/detail.txt" 2>report.txt
check "writes the field file with --output" cmp -s VARNFLD "$example/VARNFLD"
check "reports the energy balance" grep -q 'heat flow from inside' report.txt

sed 's/^inside 20$/inside warm/' "$example/detail.txt" >bad.txt
echo "keep me" >kept.fld
"$solver" -o kept.fld bad.txt 2>err.txt
status=$?
check "a faulty description exits with status 1" test "$status" -eq 1
line=$(grep -n '^inside ' bad.txt | cut -d: -f1)
check "the message names the file and line" grep -q "^bad.txt:$line: inside: 'warm' is not a number" err.txt
check "the output file is left alone" grep -qx 'keep me' kept.fld

"$solver" missing.txt 2>err.txt
check "a missing description exits with status 1" test $? -eq 1
"$solver" >/dev/null 2>&1
check "no description is a usage error" test $? -eq 2
"$solver" --frobnicate "$example/detail.txt" >/dev/null 2>&1
check "an unknown option is a usage error" test $? -eq 2

echo "solver command line: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
