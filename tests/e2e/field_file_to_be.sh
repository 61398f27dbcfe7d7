#!/usr/bin/env bash
# Outputs aimed at a VARNFLD that is not there yet. A run creates an absent
# field file (empty) at its start, so an output that would then be written
# over it, by its name or through a dangling link, is refused with status 2
# before anything is made: no VARNFLD, no trace, no snapshot. The same holds
# for the examples a start from the desktop offers before one is chosen.
. "$(dirname "$0")/checks_common.bash" "$@"
answers='\n\n0\n0\n\n'
work="$scratch/nofield"

fresh_folder() {
  rm -rf "$work" && mkdir -p "$work/snaps" "$work/sub" "$work/shots" || exit 1
  ln -s ../VARNFLD "$work/snaps/001.txt"
  ln -s ../VARNFLD "$work/shots/002.png"
  ln -s VARNFLD "$work/link"
  ln -s link "$work/link2"
}

# name | what the refusal says | options, run in the folder without VARNFLD
while IFS='|' read -r name says options; do
  [ -n "$name" ] || continue
  fresh_folder
  (cd "$work" && printf "$answers" | eval "\"\$prog\" --display=plain $options" >/dev/null 2>"$scratch/err"); status=$?
  [ $status -eq 2 ] || fail "$name: status $status, not 2"
  grep -qF "$says" "$scratch/err" || fail "$name: the message is: $(cat "$scratch/err")"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "$name: more than one line: $(cat "$scratch/err")"
  [ -e "$work/VARNFLD" ] || [ -L "$work/VARNFLD" ] && fail "$name: VARNFLD was made"
  [ -n "$(find "$work" -type f)" ] && fail "$name: files were made: $(find "$work" -type f)"
  [ "$(find "$work" -type d | wc -l)" -eq 4 ] || fail "$name: folders were made: $(find "$work" -type d)"
done <<'EOF_CASES'
a text snapshot as a dangling link to it|is the field file|--snapshot-dir snaps
a picture snapshot as a dangling link to it|is the field file|--snapshot-dir shots
the trace by its name|is the field file|--trace VARNFLD
the trace by another path|is the field file|--trace sub/../VARNFLD
the trace through a dangling link|is the field file|--trace link
the trace through two dangling links|is the field file|--trace link2
the trace and the folder named from elsewhere|is the field file|--trace "$work/VARNFLD" "$work"
the snapshot folder by its name|would make a folder of the field file|--snapshot-dir VARNFLD
a snapshot folder inside it|would make a folder of the field file|--snapshot-dir VARNFLD/sub
the snapshot folder through a dangling link|would make a folder of the field file|--snapshot-dir link
the snapshot folder and the folder named from elsewhere|would make a folder of the field file|--snapshot-dir "$work/VARNFLD" "$work"
EOF_CASES

# The snapshot that once went into VARNFLD: refused, and the next run still
# finds no field file rather than plotting a screen's text dump.
fresh_folder
(cd "$work" && printf "$answers" | "$prog" --display=plain --snapshot-dir snaps >/dev/null 2>&1)
(cd "$work" && printf "$answers" | "$prog" --display=plain >/dev/null 2>"$scratch/err"); status=$?
[ $status -eq 1 ] && grep -q 'no VARNFLD in the folder' "$scratch/err" ||
  fail "the run after the refusal: status $status: $(cat "$scratch/err")"

# Outputs elsewhere are let through: the run makes its empty VARNFLD, reports
# it, and that VARNFLD stays empty.
fresh_folder
(cd "$work" && printf "$answers" | "$prog" --display=plain --trace other.trace --snapshot-dir new-shots \
    >/dev/null 2>"$scratch/err"); status=$?
[ $status -eq 1 ] || fail "outputs elsewhere: status $status, not 1: $(cat "$scratch/err")"
[ -f "$work/VARNFLD" ] && [ ! -s "$work/VARNFLD" ] || fail "outputs elsewhere: no empty VARNFLD left"
[ -f "$work/other.trace" ] && [ -f "$work/new-shots/001.txt" ] || fail "outputs elsewhere: the trace or the snapshot is missing"
[ -L "$work/snaps/001.txt" ] && [ -L "$work/link" ] || fail "outputs elsewhere: a link was changed"

# Started from the desktop, the run offers the installed examples, and the
# trace and the first snapshot are written before one is chosen: an output
# over any of them is refused before anything is written. The program is
# copied into a tree of its own that holds examples, where it finds them.
prefix="$scratch/prefix"
mkdir -p "$prefix/bin" "$prefix/share/varnplot/examples/wall-corner" "$scratch/desktop-shots" &&
  cp "$prog" "$prefix/bin/varnplot" && cp "$field/VARNFLD" "$prefix/share/varnplot/examples/wall-corner/" || exit 1
example="$prefix/share/varnplot/examples/wall-corner/VARNFLD"
before=$(md5sum <"$example")
ln -s "$example" "$scratch/desktop-shots/001.txt"
for args in "--trace $example" "--snapshot-dir $scratch/desktop-shots"; do
  (cd "$scratch" && printf '1\n\n\n0\n0\n\n' | "$prefix/bin/varnplot" --desktop --display=plain $args \
      >/dev/null 2>"$scratch/err"); status=$?
  [ $status -eq 2 ] || fail "from the desktop, $args: status $status, not 2: $(cat "$scratch/err")"
  grep -q 'is the field file' "$scratch/err" || fail "from the desktop, $args: the message is: $(cat "$scratch/err")"
  [ "$(md5sum <"$example")" = "$before" ] || fail "from the desktop, $args: the example's VARNFLD changed"
done

[ "$failures" -eq 0 ] && echo "outputs over the field file to be: all checks passed"
[ "$failures" -eq 0 ]
