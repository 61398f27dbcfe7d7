#!/usr/bin/env bash
# A wait whose screen is the one the last snapshot holds writes none, so
# endless blank answers (each one another wait at the question) cannot fill
# the disk with copies: the snapshots are the distinct screens the answers
# lead to, as many after two seconds as after three, and no two alike. A run
# whose every wait shows something new keeps one snapshot a wait.
. "$(dirname "$0")/checks_common.bash" "$@"

# The snapshots of endless blank answers for `seconds`, in folder `shots`.
blank_answers() {  # seconds, folder
  (cd "$field" && yes '' | timeout "$1" "$prog" --display=plain --snapshot-dir "$2" >/dev/null 2>"$scratch/err")
  status=$?
  [ $status -eq 124 ] || fail "blank answers for $1 s: status $status, not the timeout's: $(cat "$scratch/err")"
}
blank_answers 2 "$scratch/one"
blank_answers 3 "$scratch/two"
pictures() { ls "$1" | grep -c '\.png$'; }
one=$(pictures "$scratch/one") two=$(pictures "$scratch/two")
# The title page, the question, then the answers' line breaks until the
# page has scrolled blank: 26 screens on this field.
[ "$one" -ge 4 ] && [ "$one" -le 40 ] || fail "blank answers for 2 s: $one snapshots"
[ "$one" -eq "$two" ] || fail "blank answers: $one snapshots after 2 s, $two after 3 s"
# Every snapshot a screen of its own: the PNG and the text dump together.
alike=$(cd "$scratch/two" && for png in *.png; do cat "$png" "${png%.png}.txt" 2>/dev/null | md5sum; done |
        sort | uniq -d)
[ -z "$alike" ] || fail "blank answers: snapshots alike: $alike"

# The answers of a whole run each change the screen: a snapshot at every
# wait and at the end, numbered as ever.
(cd "$field" && printf '\n\n0\n0\n\n' | "$prog" --display=plain --snapshot-dir "$scratch/whole" >/dev/null)
[ "$(ls "$scratch/whole" | tr '\n' ' ')" = "001.png 001.txt 002.png 002.txt 003.png 003.txt 004.png 004.txt 005.png 006.png 006.txt " ] ||
  fail "a whole run: $(ls "$scratch/whole" | tr '\n' ' ')"

[ "$failures" -eq 0 ] && echo "snapshots bounded: all checks passed"
[ "$failures" -eq 0 ]
