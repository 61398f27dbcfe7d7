#!/usr/bin/env bash
# The window presenter is a module beside the program: the program itself
# never links SDL, the module exports its entry point only and leans on
# nothing of the program, and each way of failing to open a window is
# reported.
set -u
prog=$1 src=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
# SDL's message bus library keeps some memory to the end of the process;
# a sanitizer build would count it as a leak of the program.
printf 'leak:libdbus-1.so\n' >"$scratch/lsan.supp"
# No list of the suppressions used: the runs here count their error lines.
export LSAN_OPTIONS="suppressions=$scratch/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
module="$(dirname "$prog")/varnplot-window.so"
field="$scratch/field"
unset WAYLAND_DISPLAY
mkdir -p "$field" && cp "$src/tests/data/fields/corner/VARNFLD" "$field/"

if command -v ldd >/dev/null; then
  ldd "$prog" | grep -qi sdl && fail "the program links SDL: $(ldd "$prog" | grep -i sdl)"
  ldd "$module" | grep -q 'libSDL2' || fail "the module does not link SDL"
  undefined=$(ldd -r "$module" 2>&1 | grep 'undefined symbol')
  [ -z "$undefined" ] || fail "the module needs symbols it does not link: $undefined"
fi
if command -v nm >/dev/null; then
  exported=$(nm -D --defined-only "$module" | awk '{ print $3 }' | tr '\n' ' ')
  [ "$exported" = "varnplot_presenter_module " ] || fail "the module exports more than its entry point: $exported"
fi

# Runs the program in the field's folder; status in `status`, messages in err.
run() {  # environment assignments, then --, then arguments
  local envs=()
  while [ "$1" != -- ]; do envs+=("$1"); shift; done; shift
  (cd "$field" && env -u DISPLAY -u WAYLAND_DISPLAY "${envs[@]}" "$prog" "$@" </dev/null >"$scratch/out" 2>"$scratch/err")
  status=$?
}

# A display that is named but not there: the module loads, the window
# system says why it cannot start, and nothing of the run happens.
run DISPLAY=:9999 SDL_VIDEODRIVER=x11 -- --display=window
[ $status -eq 2 ] || fail "--display=window on a missing display: status $status, not 2"
grep -q '^varnplot: cannot open a window: the window system did not start' "$scratch/err" ||
  fail "--display=window on a missing display: $(cat "$scratch/err")"
[ -s "$scratch/out" ] && fail "--display=window on a missing display wrote: $(cat "$scratch/out")"

# The same with --display=auto falls back to the plain display.
(cd "$field" && printf '\n\n0\n0\n\n' | env DISPLAY=:9999 SDL_VIDEODRIVER=x11 "$prog" >"$scratch/out" 2>"$scratch/err")
status=$?
[ $status -eq 0 ] || fail "--display=auto on a missing display: status $status: $(cat "$scratch/err")"
grep -q 'PRESS KEY' "$scratch/out" || fail "--display=auto on a missing display did not fall back to plain text"

# Where no display server answers, SDL would quietly take a driver that
# draws into memory, and the run would wait forever for keys typed into a
# window nobody sees. Such drivers are refused, picked by SDL or asked for:
# --display=window ends at once with one line naming the display and why,
# --display=auto goes on as if there were no display.
for driver in "" offscreen dummy; do
  envs=(DISPLAY=:9999)
  [ -n "$driver" ] && envs+=(SDL_VIDEODRIVER=$driver)
  what="driver ${driver:-chosen by SDL}"
  run "${envs[@]}" timeout 20 -- --display=window
  [ $status -eq 2 ] || fail "unreachable display, $what: --display=window status $status, not 2"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -q '^varnplot: cannot open a window: .*DISPLAY=:9999' "$scratch/err" ||
    fail "unreachable display, $what: not one line naming the display: $(cat "$scratch/err")"
  if [ -n "$driver" ]; then
    grep -q "\"$driver\" draws windows that nobody sees" "$scratch/err" || fail "$what: the reason: $(cat "$scratch/err")"
  else
    grep -q 'no display server answers' "$scratch/err" || fail "$what: the reason: $(cat "$scratch/err")"
  fi
  (cd "$field" && printf '\n\n0\n0\n\n' | env -u WAYLAND_DISPLAY "${envs[@]}" timeout 20 "$prog" >"$scratch/out" 2>"$scratch/err")
  status=$?
  [ $status -eq 0 ] && grep -q 'PRESS KEY' "$scratch/out" ||
    fail "unreachable display, $what: --display=auto status $status, not a plain run: $(cat "$scratch/err")"
done

# A program without its module beside it (and none installed) says so.
alone="$scratch/alone"
mkdir -p "$alone" && cp "$prog" "$alone/varnplot"
prog_alone="$alone/varnplot"
(cd "$field" && env DISPLAY=:9999 "$prog_alone" --display=window </dev/null >/dev/null 2>"$scratch/err"); status=$?
[ $status -eq 2 ] || fail "without the module: status $status, not 2"
grep -q 'window module varnplot-window.so is not installed (looked in '"$alone"',' "$scratch/err" ||
  grep -q 'cannot load the window module\|window system' "$scratch/err" ||  # installed copy found
  fail "without the module: $(cat "$scratch/err")"

# --display=auto goes on without it, but says why there is no window.
(cd "$field" && printf '\n\n0\n0\n\n' | env DISPLAY=:9999 "$prog_alone" >"$scratch/out" 2>"$scratch/err"); status=$?
[ $status -eq 0 ] && grep -q 'PRESS KEY' "$scratch/out" || fail "auto without the module: status $status"
grep -q '^varnplot: no window: the window module varnplot-window.so is not installed' "$scratch/err" ||
  fail "auto without the module: no word of it: $(cat "$scratch/err")"

# A module that is not one: dlopen's reason.
broken="$scratch/broken"
mkdir -p "$broken" && cp "$prog" "$broken/varnplot" && printf 'not a module\n' >"$broken/varnplot-window.so"
(cd "$field" && env DISPLAY=:9999 "$broken/varnplot" --display=window </dev/null >/dev/null 2>"$scratch/err"); status=$?
[ $status -eq 2 ] || fail "broken module: status $status, not 2"
grep -q "^varnplot: cannot open a window: cannot load the window module: $broken/varnplot-window.so: " "$scratch/err" ||
  fail "broken module: $(cat "$scratch/err")"

[ "$failures" -eq 0 ] && echo "window module: all checks passed"
[ "$failures" -eq 0 ]
