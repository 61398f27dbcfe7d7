#!/usr/bin/env bash
# The installed program as a lab machine gets it: `cmake --install` into a
# prefix that is then moved, the program, its modules and the solver run from
# there (a window under a virtual X server, the terminal through a
# pseudo-terminal), the man pages render, the examples and the desktop entry
# are there, and `cpack -G DEB` makes a package that depends on what it links.
set -u
prog=$1 src=$2 scratch=$3
build=$(dirname "$prog")
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$scratch/first" >"$scratch/install.log" 2>&1 ||
  { echo "FAIL: cmake --install: $(cat "$scratch/install.log")"; exit 1; }
mv "$scratch/first" "$scratch/moved" || exit 1
prefix="$scratch/moved"

for file in bin/varnplot bin/varn-heatsolver lib/varnplot/varnplot-window.so lib/varnplot/varnplot-terminal.so \
            lib/varnplot/varnplot-png.so \
            share/man/man1/varnplot.1.gz share/man/man1/varn-heatsolver.1.gz share/doc/varnplot/README.md \
            share/applications/varnplot.desktop share/icons/hicolor/256x256/apps/varnplot.png; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
examples=0
for dir in "$src"/examples/*/; do
  name=$(basename "$dir")
  [ -f "$dir/VARNFLD" ] || continue
  examples=$((examples + 1))
  cmp -s "$dir/VARNFLD" "$prefix/share/varnplot/examples/$name/VARNFLD" &&
    cmp -s "$dir/detail.txt" "$prefix/share/varnplot/examples/$name/detail.txt" ||
    fail "example $name not installed as share/varnplot/examples/$name/{VARNFLD,detail.txt}"
done
[ "$examples" -ge 1 ] || fail "no examples in the source tree"
entry="$prefix/share/applications/varnplot.desktop"
grep -qx 'Exec=varnplot --desktop %f' "$entry" && grep -qx 'Icon=varnplot' "$entry" && grep -qx 'Type=Application' "$entry" ||
  fail "desktop entry: $(cat "$entry")"
command -v identify >/dev/null &&
  { [ "$(identify -format '%wx%h' "$prefix/share/icons/hicolor/256x256/apps/varnplot.png")" = 256x256 ] ||
    fail "the icon is not 256 x 256"; }

# The man pages render without a complaint.
if command -v man >/dev/null; then
  for page in varnplot varn-heatsolver; do
    text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>"$scratch/man.err")
    [ -s "$scratch/man.err" ] && fail "man $page: $(cat "$scratch/man.err")"
    printf '%s' "$text" | grep -q '^SYNOPSIS' || fail "man $page: no SYNOPSIS"
  done
  MANWIDTH=80 man -l "$prefix/share/man/man1/varnplot.1.gz" 2>/dev/null | grep -q 'FOLDER' ||
    fail "man varnplot does not tell of FOLDER"
fi

# From another folder, on an installed example: plain, and the solver.
elsewhere="$scratch/elsewhere" && mkdir -p "$elsewhere"
example=$(ls -d "$prefix"/share/varnplot/examples/*/ | head -n 1)
out=$(cd "$elsewhere" && printf '\n\n0\n0\n\n' | "$prefix/bin/varnplot" --display=plain "$example" 2>"$scratch/err")
[ $? -eq 0 ] && [ "$(printf '%s\n' "$out" | tail -n 1)" = "Stop - Program terminated." ] ||
  fail "plain run of the installed example: $(cat "$scratch/err")"
(cd "$elsewhere" && "$prefix/bin/varn-heatsolver" "$example/detail.txt" -o solved) &&
  cmp -s "$elsewhere/solved" "$example/VARNFLD" || fail "the installed solver does not make the example's VARNFLD"

# Snapshots from the moved prefix: the PNG module is found there too.
(cd "$elsewhere" && printf '\n\n0\n0\n\n' | "$prefix/bin/varnplot" --display=plain --snapshot-dir shots "$example" \
   >/dev/null 2>"$scratch/err")
[ $? -eq 0 ] && [ -s "$elsewhere/shots/006.png" ] ||
  fail "snapshots from the moved prefix: $(cat "$scratch/err") $(ls "$elsewhere/shots" 2>/dev/null | tr '\n' ' ')"

# Where there is no field file, the installed program points at its examples.
mkdir -p "$scratch/nofield"
(cd "$scratch/nofield" && "$prefix/bin/varnplot" --display=plain </dev/null >/dev/null 2>"$scratch/err")
grep -qF "for example one of the examples in $(cd "$prefix" && pwd -P)/share/varnplot/examples" "$scratch/err" ||
  fail "no field file: the installed examples are not named: $(cat "$scratch/err")"

# The terminal module, in a pseudo-terminal: the title page, then Ctrl-C.
python3 - "$prefix/bin/varnplot" "$example" >"$scratch/tty.log" 2>&1 <<'PY'
import os, pty, select, sys, time
pid, fd = pty.fork()
if pid == 0:
    os.environ["TERM"] = "xterm-256color"
    os.environ["VARNPLOT_GRAPHICS"] = "symbols"
    os.execv(sys.argv[1], [sys.argv[1], "--display=terminal", sys.argv[2]])
seen, deadline = b"", time.time() + 20
while b"ENTER" not in seen.upper() and time.time() < deadline:
    if select.select([fd], [], [], 0.2)[0]:
        try: seen += os.read(fd, 65536)
        except OSError: break
os.write(fd, b"\x03")
while True:
    try:
        if not os.read(fd, 65536): break
    except OSError: break
_, status = os.waitpid(pid, 0)
print("status", os.waitstatus_to_exitcode(status))
PY
grep -qx 'status 130' "$scratch/tty.log" || fail "terminal display from the moved prefix: $(tail -n 3 "$scratch/tty.log")"

# The window module, under a virtual X server.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  source "$(dirname "$0")/x_server.bash"
  trap 'stop_x_server TERM; wait 2>/dev/null' EXIT
  start_x_server || fail "$x_server_problem"
  (cd "$elsewhere" && exec "$prefix/bin/varnplot" --display=window "$example" 2>"$scratch/window.err") &
  pid=$!
  await_window "$pid"
  if [ -n "$wid" ]; then
    xdotool windowfocus "$wid" 2>/dev/null
    xdotool key ctrl+c
  else
    fail "no window from the moved prefix: $(cat "$scratch/window.err")"
    kill $pid 2>/dev/null
  fi
  wait $pid; status=$?
  [ $status -eq 130 ] || fail "window from the moved prefix: status $status, not 130"
else
  echo "note: no Xvfb or xdotool, the window is not tried"
fi

# The Debian package, where the Debian tools are.
if command -v dpkg-shlibdeps >/dev/null && command -v cpack >/dev/null && [ -f "$build/CPackConfig.cmake" ]; then
  (cd "$scratch" && cpack -G DEB -B "$scratch/deb" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1) ||
    fail "cpack -G DEB: $(tail -n 5 "$scratch/cpack.log")"
  version=$(sed -n 's/^project(varnplot VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
  deb="$scratch/deb/varnplot_${version}-1_$(dpkg --print-architecture).deb"
  if [ -f "$deb" ]; then
    depends=$(dpkg-deb -f "$deb" Depends)
    for lib in libsdl2 libpng libchafa libc6 libstdc++; do
      printf '%s' "$depends" | grep -q "$lib" || fail "the package does not depend on $lib: $depends"
    done
    contents=$(dpkg-deb -c "$deb")
    for file in usr/bin/varnplot usr/bin/varn-heatsolver usr/lib/varnplot/varnplot-window.so \
                usr/lib/varnplot/varnplot-terminal.so usr/lib/varnplot/varnplot-png.so \
                usr/share/man/man1/varnplot.1.gz; do
      printf '%s' "$contents" | grep -q " \./$file\$" || fail "the package lacks $file"
    done
  else
    fail "no $(basename "$deb"): $(ls "$scratch/deb" 2>/dev/null)"
  fi
else
  echo "note: no dpkg-shlibdeps, the package is not made"
fi

[ "$failures" -eq 0 ] && echo "install: all checks passed"
[ "$failures" -eq 0 ]
