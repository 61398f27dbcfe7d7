#!/usr/bin/env bash
# A terminal may claim any size: a pseudo-terminal of 10000 x 10000 or
# 65535 x 65535 cells, or of 65535 x 65535 pixels for a kitty picture. A
# whole run on it ends normally, its memory bounded by what is drawn (the
# page, the plot), not by the claim: under a limit of the address space
# that the claim's grids would need many times over, and with a small peak.
. "$(dirname "$0")/checks_common.bash" "$@"
command -v python3 >/dev/null || { echo "no python3: skipped"; exit 77; }

# Peak resident memory in kilobytes; what the sanitizers add is allowed for,
# and they reserve more address space than any limit would leave them.
limit_kb=40960
limit_as=()
case "$prog" in
*sanitize*) limit_kb=81920 ;;
*) command -v prlimit >/dev/null && limit_as=(prlimit --as=$((512 * 1024 * 1024))) ;;
esac

# $1 the file for the peak, $2 rows, $3 columns, $4 pixel width, $5 pixel
# height, then the environment.
run_claiming() {
  local rss=$1 rows=$2 columns=$3 xpixel=$4 ypixel=$5
  shift 5
  python3 - "$field" "$rss" "$rows" "$columns" "$xpixel" "$ypixel" "$@" -- \
    "${limit_as[@]}" /usr/bin/time -f '%M' -o "$rss" "$prog" --display=terminal <<'PY'
import fcntl, os, pty, select, struct, sys, termios, time
field, rss, rows, columns, xpixel, ypixel = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:7])
rest = sys.argv[7:]
split = rest.index("--")
environment, command = rest[:split], rest[split + 1:]
pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, xpixel, ypixel))
    os.chdir(field)
    env = {"PATH": os.environ["PATH"], "LC_ALL": "C.UTF-8", "TERM": "xterm-256color"}
    for pair in environment:
        name, value = pair.split("=", 1)
        env[name] = value
    if "ASAN_OPTIONS" in os.environ:
        env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"]
    os.execvpe(command[0], command, env)
keys = [b"\r", b"\r", b"1\r", b"0\r", b"\r"]
seen = 0
deadline = time.time() + 60
while time.time() < deadline:
    ready = select.select([fd], [], [], 0.3)[0]
    if ready:
        try:
            data = os.read(fd, 1 << 16)
        except OSError:
            break
        if not data:
            break
        seen += len(data)
        continue
    # Quiet: the program waits for the next line.
    if keys:
        os.write(fd, keys.pop(0))
    else:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            print("status", os.waitstatus_to_exitcode(status), "bytes", seen)
            sys.exit(0)
try:
    _, status = os.waitpid(pid, 0)
    print("status", os.waitstatus_to_exitcode(status), "bytes", seen)
except ChildProcessError:
    print("status lost")
PY
}

# The runs go side by side (each mostly waits for its screens to settle);
# each leaves its result and its peak in a file of its own, judged in turn.
claims=(
  "10000 x 10000 cells|10000 10000 0 0 VARNPLOT_GRAPHICS=symbols COLORTERM=truecolor"
  "65535 x 65535 cells|65535 65535 0 0 VARNPLOT_GRAPHICS=symbols"
  "65535 x 65535 pixels, kitty|100 100 65535 65535 VARNPLOT_GRAPHICS=kitty"
  "65535 x 65535 pixels, sixel|100 100 65535 65535 VARNPLOT_GRAPHICS=sixel"
  "65535 x 65535 pixels, iTerm2|100 100 65535 65535 VARNPLOT_GRAPHICS=iterm"
)
runs=()
for i in "${!claims[@]}"; do
  # shellcheck disable=SC2086
  run_claiming "$scratch/rss-$i" ${claims[$i]#*|} >"$scratch/result-$i" &
  runs+=($!)
done
wait "${runs[@]}"
for i in "${!claims[@]}"; do
  what=${claims[$i]%%|*}
  result=$(cat "$scratch/result-$i")
  peak=$(tail -n 1 "$scratch/rss-$i" 2>/dev/null)
  [[ "$result" == "status 0 "* ]] || fail "$what: $result (peak ${peak:-?} KB)"
  [[ -n "$peak" && "$peak" -lt "$limit_kb" ]] || fail "$what: peak memory ${peak:-?} KB, over $limit_kb KB"
  echo "$what: $result, peak $peak KB"
done

[ $failures -eq 0 ] && echo "claimed sizes: all checks passed"
exit $((failures > 0))
