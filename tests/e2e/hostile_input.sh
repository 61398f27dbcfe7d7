#!/usr/bin/env bash
# Whole plain runs given what a hostile user would give: endless keyboard
# lines, malformed UTF-8, outputs aimed at the field file, control
# characters on the command line. The field file is never changed.
. "$(dirname "$0")/checks_common.bash" "$@"
before=$(md5sum <"$field/VARNFLD")
answers='\n0\n0\n\n'  # after the title page: the dialogue and the plot's pause

# Peak memory of a run in kilobytes; what the sanitizers add is allowed for.
limit_kb=32768
case "$prog" in *sanitize*) limit_kb=40960 ;; esac
peak() { tail -n 1 "$scratch/rss"; }

# An endless line: the memory stays bounded while it comes in, for 3 s,
# while the other runs go on beside it (judged at the end).
(cd "$field" && /usr/bin/time -f '%M' -o "$scratch/rss-endless" timeout 3 "$prog" --display=plain \
    </dev/zero >/dev/null 2>&1) &
endless=$!

# A long line at the first pause, then the normal answers: the run goes on
# as if the line had been short.
size=$((64 * 1024 * 1024))
case "$prog" in *sanitize*) size=$((32 * 1024 * 1024)) ;; esac
(cd "$field" && { head -c "$size" /dev/zero | tr '\0' 7; printf "\n$answers"; } |
    /usr/bin/time -f '%M' -o "$scratch/rss" "$prog" --display=plain >"$scratch/out" 2>"$scratch/err"); status=$?
[ $status -eq 0 ] || fail "long line: status $status: $(cat "$scratch/err")"
[ "$(tail -n 1 "$scratch/out")" = "Stop - Program terminated." ] || fail "long line: the run did not end normally"
[ "$(peak)" -lt "$limit_kb" ] || fail "long line: peak memory $(peak) KB for a $size-byte line"

# Malformed UTF-8 is never a digit: each maximal malformed part is a
# character the code page lacks, which is neither typed nor echoed, so the
# answer, echoed behind the prompt, holds only what came around it.
for case in '\xc0\xb1|' '\xe0\x80\xb1|' '\xed\xa0\x80|' '\xf4\x90\x80\x80|' '\x80\xb1|' \
            '1\xe2\x94|1' '\xc3\xa9\xe2\x82\xac|'; do
  IFS='|' read -r answer kept <<<"$case"
  (cd "$field" && printf "\n\n${answer}x\n0\n\n" | "$prog" --display=plain >"$scratch/out" 2>"$scratch/err"); status=$?
  [ $status -eq 1 ] || fail "answer $answer: status $status, not 1"
  grep -q "^- the answer \"${kept}x\" is not an integer" "$scratch/err" || fail "answer $answer: $(cat "$scratch/err")"
  grep -q "ЗАДАЧИ${kept}x\$" "$scratch/out" || fail "answer $answer: not echoed as ${kept}x: $(tail -n 3 "$scratch/out")"
done

# Outputs that would be written over the field file, under any name, are
# refused before anything is written.
ln -s VARNFLD "$field/link" && ln "$field/VARNFLD" "$field/hard" && mkdir "$field/shots" &&
  ln -s ../VARNFLD "$field/shots/002.png" && mkdir "$field/dumps" && ln "$field/VARNFLD" "$field/dumps/001.txt"
for args in "--trace VARNFLD" "--trace link" "--trace hard" "--trace $field/VARNFLD" \
            "--snapshot-dir shots" "--snapshot-dir dumps" "--dump-field --trace link"; do
  rm -f "$field/new.trace"
  (cd "$field" && printf "\n$answers" | "$prog" --display=plain --trace new.trace $args \
      >/dev/null 2>"$scratch/err"); status=$?
  [ $status -eq 2 ] || fail "$args: status $status, not 2"
  grep -q 'is the field file VARNFLD' "$scratch/err" || fail "$args: message: $(cat "$scratch/err")"
  [ -e "$field/new.trace" ] && fail "$args: another output was opened before the refusal"
  [ "$(md5sum <"$field/VARNFLD")" = "$before" ] || fail "$args: VARNFLD changed"
done

# An output that another output of the run replaces: the first snapshot
# would unlink the trace, which then went on into a file no name held; the
# snapshot folder would be made in the trace. Refused before anything is made.
while IFS='|' read -r args says; do
  rm -rf "$field/s"
  (cd "$field" && printf "$answers" | "$prog" --display=plain $args >/dev/null 2>"$scratch/err"); status=$?
  [ $status -eq 2 ] || fail "$args: status $status, not 2"
  [ "$(cat "$scratch/err")" = "varnplot: $says" ] || fail "$args: message: $(cat "$scratch/err")"
  [ -e "$field/s" ] && fail "$args: an output was made before the refusal"
done <<'EOF_CASES'
--trace s/001.txt --snapshot-dir s|--trace s/001.txt is a snapshot that --snapshot-dir s would replace: choose another file
--trace s --snapshot-dir s/sub|--snapshot-dir s/sub would make a folder of the trace file s: choose another folder
EOF_CASES

# The command line: the wrong option named, control characters spelt out.
(cd "$field" && "$prog" -ab </dev/null >/dev/null 2>"$scratch/err"); status=$?
[ $status -eq 2 ] || fail "-ab: status $status"
[ "$(head -n 1 "$scratch/err")" = "varnplot: unknown option: -a" ] || fail "-ab: $(head -n 1 "$scratch/err")"
(cd "$field" && "$prog" $'--\e]0;owned\a\e[2J' $'--display=\e[31m' </dev/null >/dev/null 2>"$scratch/err")
grep -q $'\e\|\a' "$scratch/err" && fail "a control character reached the error output: $(cat -v "$scratch/err")"
(cd "$field" && "$prog" --display=plain --trace $'no-such-folder/\e[2J' </dev/null >/dev/null 2>"$scratch/err"); status=$?
[ $status -eq 2 ] || fail "trace in a missing folder: status $status"
grep -q 'no-such-folder/\\x1b\[2J' "$scratch/err" || fail "trace name not spelt out: $(cat -v "$scratch/err")"

wait "$endless"; status=$?
[ $status -eq 124 ] || fail "endless line: status $status, not the end by the time limit"
[ "$(tail -n 1 "$scratch/rss-endless")" -lt "$limit_kb" ] || fail "endless line: peak memory $(tail -n 1 "$scratch/rss-endless") KB"

[ "$(md5sum <"$field/VARNFLD")" = "$before" ] || fail "VARNFLD changed"
[ $failures -eq 0 ] && echo "hostile input: all checks passed"
exit $((failures > 0))
