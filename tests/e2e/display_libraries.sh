#!/usr/bin/env bash
# Each run loads only what it needs: the program links no display library
# and no image library; a plain run and a field dump load nothing but the C
# and C++ runtimes, and a snapshot run adds only the PNG module with libpng
# and zlib. The terminal presenter is a module of its own that exports only
# its entry point, leans on nothing of the program and, loaded, still shows
# a whole run; the PNG module too exports its entry point alone. The
# program exports nothing: the modules reach it through the host table it
# hands them.
. "$(dirname "$0")/checks_common.bash" "$@"
module="$(dirname "$prog")/varnplot-terminal.so"
png_module="$(dirname "$prog")/varnplot-png.so"
display_libs='chafa|glib|gobject|pcre|SDL|X11|wayland|png|libz'

if command -v ldd >/dev/null; then
  linked=$(ldd "$prog" | grep -Ei "$display_libs")
  [ -z "$linked" ] || fail "the program links display or image libraries: $linked"
  ldd "$module" | grep -q libchafa || fail "the terminal module does not link libchafa"
  ldd "$png_module" | grep -q libpng || fail "the PNG module does not link libpng"
  for m in "$module" "$png_module"; do
    undefined=$(ldd -r "$m" 2>&1 | grep 'undefined symbol')
    [ -z "$undefined" ] || fail "$(basename "$m") needs symbols it does not link: $undefined"
  done
fi
if command -v nm >/dev/null; then
  exported=$(nm -D --defined-only "$module" | awk '{ print $3 }' | tr '\n' ' ')
  [ "$exported" = "varnplot_presenter_module " ] || fail "the terminal module exports more than its entry point: $exported"
  exported=$(nm -D --defined-only "$png_module" | awk '{ print $3 }' | tr '\n' ' ')
  [ "$exported" = "varnplot_png_module " ] || fail "the PNG module exports more than its entry point: $exported"
  # What the program's dynamic symbol table may define is the toolchain's
  # alone: the C and C++ runtimes' data copied into it (name@VERSION), the
  # standard library's templates it instantiated, which the runtime's own
  # references bind to (mangled in namespace std), the linker's marks, and
  # in a sanitizer build the sanitizers' runtime data.
  own=$(nm -D --defined-only "$prog" | awk '{ print $3 }' | grep -v '@' |
        grep -Ev '^_Z(N|NK)?St|^_ZT[ISV]St|^_ZSt|^__(asan|ubsan|lsan|sanitizer)_' |
        grep -Ev '^(_init|_fini|_edata|_end|__bss_start|_IO_stdin_used|__data_start|data_start|__dso_handle)$')
  [ -z "$own" ] || fail "the program exports symbols of its own: $(printf '%s\n' "$own" | c++filt | head -n 5 | tr '\n' ' ')"
fi

# The libraries the dynamic loader starts for a run with these arguments.
loaded() {  # input, then arguments
  local input=$1; shift
  (cd "$field" && printf "$input" | env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=libs "$prog" "$@" \
     2>&1 >/dev/null | sed -n 's/.*calling init: //p')
}
# Each run with what it may load besides the C and C++ runtimes (and the
# sanitizers' runtimes in a sanitizer build), and what it must load.
runtimes='ld-linux[^/]*|libc|libm|libgcc_s|libstdc\+\+|libasan|libubsan'
for run in 'plain;\n\n0\n0\n\n;--display=plain;;' \
           'snapshots;\n\n0\n0\n\n;--display=plain --snapshot-dir '"$scratch/shots"';libpng16|libz|varnplot-png;varnplot-png' \
           'field dump;;--dump-field;;'; do
  IFS=';' read -r name input args also must <<<"$run"
  # shellcheck disable=SC2086
  libs=$(loaded "$input" $args)
  [ -n "$libs" ] || { fail "$name: LD_DEBUG showed no libraries"; continue; }
  extra=$(printf '%s\n' "$libs" | grep -Ev "/($runtimes${also:+|$also})\.so")
  [ -z "$extra" ] || fail "$name loads more than the C and C++ runtimes${also:+ and $also}: $(printf '%s ' $extra)"
  [ -z "$must" ] || printf '%s\n' "$libs" | grep -Eq "/($must)\.so" || fail "$name does not load $must: $libs"
done

# The terminal module loads into the program and runs a whole run there
# (tmux gives it a terminal); a module that does not load fails the run.
if command -v tmux >/dev/null; then
  sock="$scratch/tmux.sock"
  tmux -S "$sock" new-session -d -x 80 -y 25 \
    "cd '$field' && '$prog' --display=terminal 2>'$scratch/err'; echo \$? >'$scratch/status'; sleep 30"
  for keys in Enter Enter 0 Enter 0 Enter Enter; do
    sleep 0.3
    tmux -S "$sock" send-keys "$keys"
  done
  for _ in $(seq 50); do [ -s "$scratch/status" ] && break; sleep 0.1; done
  tmux -S "$sock" kill-server 2>/dev/null
  [ "$(cat "$scratch/status" 2>/dev/null)" = 0 ] ||
    fail "terminal run through the module: status $(cat "$scratch/status" 2>/dev/null), $(cat "$scratch/err" 2>/dev/null)"
fi

[ "$failures" -eq 0 ] && echo "display libraries: all checks passed"
[ "$failures" -eq 0 ]
