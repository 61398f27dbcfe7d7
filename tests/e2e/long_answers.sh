#!/usr/bin/env bash
# A long answer is read whole: its first value counts whatever its length,
# so 130 zeros and a 1 are the problem type 1, and 130 blanks and a 1 too
# (not a blank line that would make the next answer the problem type).
. "$(dirname "$0")/checks_common.bash" "$@"

# name | the answer to the problem-type question, as printf makes it
while IFS='|' read -r name answer; do
  [ -n "$name" ] || continue
  out=$(cd "$field" && { printf '\n\n'; eval "$answer"; printf '\n0\n\n'; } |
        "$prog" --display=plain 2>"$scratch/err"); status=$?
  [ $status -eq 0 ] || fail "$name: status $status: $(cat "$scratch/err")"
  printf '%s\n' "$out" | grep -q '^ \{27\}ТИП ЗАДАЧИ -  1 *$' ||
    fail "$name: not read as the problem type 1: $(printf '%s\n' "$out" | grep 'ТИП ЗАДАЧИ -')"
  [ "$(printf '%s\n' "$out" | tail -n 1)" = "Stop - Program terminated." ] || fail "$name: the run did not end normally"
done <<'EOF_CASES'
130 zeros and a 1|printf '%0130d1' 0
130 blanks and a 1|printf '%130s1' ''
a tab, 5000 zeros and a 1, then 5000 letters|printf '\t%05000d1 ' 0; printf '%5000s' '' | tr ' ' x
EOF_CASES

[ "$failures" -eq 0 ] && echo "long answers: all checks passed"
[ "$failures" -eq 0 ]
