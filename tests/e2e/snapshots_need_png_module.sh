#!/usr/bin/env bash
# Pictures are made by the PNG module, which only a run that writes them
# loads. A program whose module is missing, is no module or is another
# module still runs without snapshots, and asked for them refuses at the
# start: one line saying why, status 2 as for the other outputs that cannot
# be used, no snapshot folder made and nothing of the run shown.
. "$(dirname "$0")/checks_common.bash" "$@"

# A copy of the program in a folder of its own, with `module` (a file to copy,
# or "none") as its varnplot-png.so.
copy_with() {  # folder, module
  mkdir -p "$1" && cp "$prog" "$1/varnplot" || exit 1
  [ "$2" = none ] || cp "$2" "$1/varnplot-png.so" || exit 1
}
printf 'not a module\n' >"$scratch/not-a-module"
while IFS='|' read -r name module reason; do
  copy_with "$scratch/$name" "$module"
  copy="$scratch/$name/varnplot"
  (cd "$field" && printf '\n\n0\n0\n\n' | "$copy" --display=plain >"$scratch/out" 2>"$scratch/err")
  status=$?
  [ $status -eq 0 ] && [ ! -s "$scratch/err" ] || fail "$name, no snapshots asked for: status $status, $(cat "$scratch/err")"
  (cd "$field" && printf '\n\n0\n0\n\n' | "$copy" --display=plain --snapshot-dir "$scratch/$name-shots" \
     >"$scratch/out" 2>"$scratch/err")
  status=$?
  [ $status -eq 2 ] || fail "$name: status $status, not 2"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -Eq "^varnplot: cannot write snapshots: $reason" "$scratch/err" ||
    fail "$name: not the one line expected: $(cat "$scratch/err")"
  [ -s "$scratch/out" ] && fail "$name: the run went on: $(head -n 3 "$scratch/out")"
  [ -e "$scratch/$name-shots" ] && fail "$name: the snapshot folder was made"
done <<EOF_CASES
missing|none|the PNG module varnplot-png\.so is not installed \(looked in $scratch/missing, 
no module|$scratch/not-a-module|cannot load the PNG module: $scratch/no module/varnplot-png\.so: 
another module|$(dirname "$prog")/varnplot-terminal.so|the PNG module $scratch/another module/varnplot-png\.so has no entry point varnplot_png_module$
EOF_CASES

[ "$failures" -eq 0 ] && echo "snapshots need the PNG module: all checks passed"
[ "$failures" -eq 0 ]
