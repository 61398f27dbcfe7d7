#!/usr/bin/env bash
# The headers named in src/platform/hub/module_interface_headers.txt, whose
# hash says whether a module fits the program, are exactly the core headers
# the modules' sources include: one missing would let a module of another
# build be called wrongly, one too many would refuse good modules after an
# edit that does not touch them. What the sources include is read from this
# build's dependency log (ninja -t deps), so it is what the compiler saw.
#   module_interface.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1 build=$2
src="$source_dir/src/"
list="${src}platform/hub/module_interface_headers.txt"
command -v ninja >/dev/null || { echo "SKIP: ninja is not installed"; exit 77; }
[ -f "$build/build.ninja" ] || { echo "SKIP: $build is not a ninja build"; exit 77; }
# The objects of the modules: the window (with its display probe), the
# terminal and the PNG encoder.
modules='/(varnplot-window|varn_display_probe|varn_terminal_objects|varnplot-terminal|varn_png_objects)\.dir/'
deps=$(ninja -C "$build" -t deps 2>/dev/null) || { echo "FAIL: ninja -t deps failed in $build"; exit 1; }
objects=$(grep -E "^[^ ].*$modules.*\.o: #deps" <<<"$deps" | grep -c '(VALID)')
[ "$objects" -gt 0 ] || { echo "SKIP: the modules of $build are not built yet"; exit 77; }
used=$(awk -v src="$src" -v modules="$modules" '
  /: #deps/ { keep = ($1 ~ modules) && /\(VALID\)/; next }
  keep && index($1, src) == 1 {
    f = substr($1, length(src) + 1)
    if (f ~ /^platform\/(display|hub|io|process|recording|screen)\/[^\/]*\.h$/) print f
  }' <<<"$deps" | sort -u)
named=$(grep -v '^#' "$list" | grep -v '^$' | sort -u)
status=0
missing=$(comm -23 <(echo "$used") <(echo "$named"))
extra=$(comm -13 <(echo "$used") <(echo "$named"))
if [ -n "$missing" ]; then
  echo "FAIL: included by the modules but not in $list:"; echo "$missing" | sed 's/^/  /'; status=1
fi
if [ -n "$extra" ]; then
  echo "FAIL: in $list but included by no module:"; echo "$extra" | sed 's/^/  /'; status=1
fi
[ $status -eq 0 ] && echo "module interface: $(echo "$named" | wc -l) headers, as the $objects module objects include them"
exit $status
