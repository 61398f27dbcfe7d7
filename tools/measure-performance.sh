#!/usr/bin/env bash
# Measures what docs/performance.md reports, as medians of
# alternating whole runs (build/release/benchmarks/alternate_runs), and
# prints each comparison as a ratio beside its target:
#
#   - a whole plain run of the floor-slab example that writes its 6 PNG
#     snapshots, against gnuplot drawing one contour PNG of the same field
#     with its png terminal (where gnuplot is installed: Debian's
#     gnuplot-nox, which tools/bootstrap.sh installs);
#   - a plain run against do-nothing C++ and C programs (start-up);
#   - a traced run against a plain run on a field of 1000 isotherm levels
#     (a checkerboard of -1.E+4 and 1.E+4);
#   - the libraries the dynamic loader brings into a plain run.
#
#   tools/measure-performance.sh            (ROUNDS=61 by default)
#   ROUNDS=201 tools/measure-performance.sh
#
# Outputs go to a scratch folder under TMPDIR (default /tmp) and are
# overwritten from run to run, as a user running again would. Builds the
# release configuration first if it is not there.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-61}
build="$here/build/release"
prog="$build/varnplot"
timer="$build/benchmarks/alternate_runs"
[ -x "$prog" ] && [ -x "$timer" ] || "$here/tools/build.sh" release >/dev/null

scratch=$(mktemp -d "${TMPDIR:-/tmp}/varnplot-measure.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Medians of alternating runs: one line "wall-median wall-fastest cpu-median"
# (milliseconds) per command, in the order given.
measure() { "$timer" "$rounds" -- "$@"; }
median() { sed -n "${1}p" | cut -d' ' -f1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() {  # ratio, "max" or "min", target
  awk -v r="$1" -v kind="$2" -v t="$3" 'BEGIN {
    ok = kind == "max" ? r <= t : r >= t
    printf "%s (target %s %s)", ok ? "meets" : "MISSES", kind == "max" ? "at most" : "at least", t }'
}

echo "varnplot measurements: medians of $rounds alternating runs, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# --- A whole run with its six snapshots, against gnuplot's one contour PNG.
slab="$scratch/floor-slab"
mkdir -p "$slab" && cp "$here/examples/floor-slab/VARNFLD" "$slab/"
printf '\n\n0\n0\n\n' >"$scratch/answers-0"
(cd "$slab" && "$prog" --display=plain --snapshot-dir "$scratch/snaps" <"$scratch/answers-0" >/dev/null)
count=$(find "$scratch/snaps" -name '*.png' | wc -l)
size=$(cat "$scratch/snaps"/*.png | wc -c)
# The temperature grid as gnuplot reads a matrix: 20 rows of 20 values,
# taken from the file's fixed 6-character fields.
awk 'NR >= 24 && NR <= 43 {
       for (i = 0; i < 20; i++) printf "%s%s", (i ? " " : ""), substr($0, 2 + 6 * i, 6) + 0
       print "" }' "$slab/VARNFLD" >"$scratch/field.dat"
cat >"$scratch/contour.gp" <<EOF
set terminal png size 640,480
set output '$scratch/contour.png'
set view map
unset surface
set contour base
set cntrparam levels discrete -16,-6,4,14
splot '$scratch/field.dat' matrix with lines notitle
EOF
cd "$slab"
if command -v gnuplot >/dev/null; then
  gnuplot "$scratch/contour.gp"
  times=$(measure --stdin="$scratch/answers-0" "$prog" --display=plain --snapshot-dir "$scratch/snaps" -- \
                  gnuplot "$scratch/contour.gp")
  run=$(median 1 <<<"$times") plot=$(median 2 <<<"$times")
  r=$(ratio "$plot" "$run")
  echo "snapshots: a whole run writing $count PNG snapshots ($size bytes) $run ms;" \
       "gnuplot (terminal png), one contour PNG $plot ms"
  echo "  gnuplot / whole run = $r: $(verdict "$r" min 5)"
else
  times=$(measure --stdin="$scratch/answers-0" "$prog" --display=plain --snapshot-dir "$scratch/snaps")
  echo "snapshots: a whole run writing $count PNG snapshots ($size bytes) $(median 1 <<<"$times") ms;" \
       "gnuplot is not installed (Debian: gnuplot-nox), no comparison"
fi
echo

# --- Start-up: a plain run against programs that do nothing.
times=$(measure --stdin="$scratch/answers-0" "$prog" --display=plain -- \
                "$build/benchmarks/do_nothing_cxx" -- "$build/benchmarks/do_nothing_c")
plain=$(median 1 <<<"$times") cxx=$(median 2 <<<"$times") c=$(median 3 <<<"$times")
r=$(ratio "$plain" "$cxx")
echo "start-up: a whole plain run $plain ms; a do-nothing C++ program $cxx ms; a do-nothing C program $c ms"
echo "  plain run / do-nothing C++ = $r: $(verdict "$r" max 2);" \
     "do-nothing C++ / C = $(ratio "$cxx" "$c")"
echo

# --- The trace on the field that makes the most of it.
checker="$scratch/checkerboard"
mkdir -p "$checker"
awk 'BEGIN {
  print "Checkerboard: every neighbour of a node 2.E+4 away, 1000 isotherm levels"
  print "-1.E+4 and 1.E+4 alternating"
  for (j = 1; j <= 20; j++) {
    printf "%2d  ", j
    for (i = 1; i <= 20; i++) printf "%3d", (i * j) % 3
    print ""
  }
  print "temperatures, C"
  for (j = 1; j <= 20; j++) {
    printf " "
    for (i = 1; i <= 20; i++) printf "%s", ((i + j) % 2 ? "-1.E+4" : " 1.E+4")
    print ""
  }
}' >"$checker/VARNFLD"
printf '\n\n1\n0\n\n' >"$scratch/answers-1"
cd "$checker"
"$prog" --display=plain --trace "$scratch/trace.txt" <"$scratch/answers-1" >/dev/null
lines=$(wc -l <"$scratch/trace.txt")
times=$(measure --stdin="$scratch/answers-1" "$prog" --display=plain --trace "$scratch/trace.txt" -- \
                --stdin="$scratch/answers-1" "$prog" --display=plain)
traced=$(median 1 <<<"$times") plain=$(median 2 <<<"$times")
r=$(ratio "$traced" "$plain")
echo "trace: checkerboard field, a traced run ($lines lines) $traced ms; a plain run $plain ms"
echo "  traced / plain = $r: $(verdict "$r" max 2)"
echo

# --- What a plain run loads.
libs=$(env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=libs "$prog" --display=plain <"$scratch/answers-1" 2>&1 >/dev/null |
       sed -n 's/.*calling init: //p' | xargs -n1 basename | sort -u | tr '\n' ' ')
extra=$(tr ' ' '\n' <<<"$libs" | grep -Ev '^$|^(ld-linux[^/]*|libc|libm|libgcc_s|libstdc\+\+)\.so' || true)
if [ -z "$extra" ]; then
  echo "libraries of a plain run: $libs: meets (only the C and C++ runtimes)"
else
  echo "libraries of a plain run: $libs: MISSES, also $(tr '\n' ' ' <<<"$extra")"
fi
