#!/usr/bin/env bash
# Every bundled example runs to the end for both problem types, leaves its
# field file as it was, and is read by the program exactly as it is written.
# Arguments: the program, the source folder, a scratch folder.
set -u
program=$1 source=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1

passed=0 failed=0
fail() { echo "FAIL $*"; failed=$((failed + 1)); }

for dir in "$source"/examples/*/; do
  name=$(basename "$dir")
  for type in 0 1; do
    work="$scratch/$name-$type"
    mkdir -p "$work" && cp "$dir/VARNFLD" "$work/" || exit 1
    (cd "$work" && printf '\n\n%s\n0\n\n' "$type" |
       timeout 60 "$program" --display=plain >out.txt 2>err.txt)
    status=$?
    if [ "$status" -ne 0 ]; then
      fail "$name, type $type: exit status $status"; sed 's/^/  /' "$work/err.txt"; continue
    fi
    if ! grep -q 'Stop - Program terminated\.' "$work/out.txt"; then
      fail "$name, type $type: no stop message"; tail -5 "$work/out.txt"; continue
    fi
    if ! cmp -s "$dir/VARNFLD" "$work/VARNFLD"; then
      fail "$name, type $type: VARNFLD changed"; continue
    fi
    passed=$((passed + 1))
  done

  # What the program reads must be what the file says: the codes as they
  # stand after the row number, the temperatures to their tenths.
  work="$scratch/$name-dump"
  mkdir -p "$work" && cp "$dir/VARNFLD" "$work/" || exit 1
  if ! (cd "$work" && "$program" --dump-field >dump.txt 2>err.txt); then
    fail "$name: --dump-field failed"; sed 's/^/  /' "$work/err.txt"; continue
  fi
  if awk -v dump="$work/dump.txt" '
      NR >= 3 && NR <= 22 { $1 = ""; want[NR - 2] = substr($0, 2) }
      NR >= 24 && NR <= 43 { for (i = 1; i <= 20; i++) temp[NR - 23, i] = $i }
      END {
        bad = 0
        for (j = 1; j <= 40; j++) {
          if ((getline line < dump) <= 0) { print "  dump ends at line " j; exit 1 }
          if (j <= 20 && line != want[j]) { print "  code row " j ": " line; bad = 1 }
          if (j > 20) {
            n = split(line, v, " ")
            for (i = 1; i <= 20; i++) {
              d = v[i] - temp[j - 20, i]
              if (n != 20 || d > 1e-4 || d < -1e-4) { print "  temperature row " j - 20 ": " line; bad = 1; break }
            }
          }
        }
        exit bad
      }' "$dir/VARNFLD"; then
    passed=$((passed + 1))
  else
    fail "$name: the program reads other values than the file holds"
  fi
done

echo "examples: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
