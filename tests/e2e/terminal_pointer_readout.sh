#!/usr/bin/env bash
# The plot in a terminal reads the field at the pointer: SGR 1006 motion
# reports go on while the plot stands, a report over a cell gives its
# reading on the status line below the plot, F12 saves a PNG named there,
# and the reports go off again on every way out (the end, Ctrl-C, Ctrl-Z);
# after the end the plot stays on the terminal's main screen. Driven
# through a pseudo-terminal of 100 x 40, the plot in symbols.
set -u
prog=$1 src=$2 scratch=$3
command -v /usr/bin/python3 >/dev/null || { echo "SKIP: no python3"; exit 77; }
rm -rf "$scratch" && mkdir -p "$scratch" && cp "$src/examples/wall-corner/VARNFLD" "$scratch/" || exit 1
cd "$scratch" || exit 1
exec /usr/bin/python3 - "$prog" <<'PY'
import os, pty, select, signal, struct, sys, time, fcntl, termios

prog = sys.argv[1]
failures = []

def fail(what):
    print("FAIL: " + what)
    failures.append(what)

class Run:
    def __init__(self):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ.update(TERM="xterm-256color", VARNPLOT_GRAPHICS="symbols", LC_ALL="C.UTF-8")
            os.environ.pop("TMUX", None)
            os.execv(prog, [prog, "--display=terminal"])
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 100, 0, 0))
        self.out = b""

    def read(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            ready, _, _ = select.select([self.fd], [], [], 0.05)
            if ready:
                try:
                    chunk = os.read(self.fd, 65536)
                except OSError:
                    return False
                if not chunk:
                    return False
                self.out += chunk
        return True

    # Waits until `what` has come after `since` (an offset into the output).
    def wait_for(self, what, since=0, seconds=20):
        end = time.time() + seconds
        while self.out.find(what, since) < 0:
            if time.time() > end or not self.read(0.1):
                return self.out.find(what, since) >= 0
        return True

    def send(self, data):
        os.write(self.fd, data)

    def status(self):
        end = time.time() + 20
        while time.time() < end:
            self.read(0.1)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                return os.waitstatus_to_exitcode(status)
        os.kill(self.pid, signal.SIGKILL)
        return "timeout"

ON, OFF = b"\x1b[?1003h\x1b[?1006h", b"\x1b[?1003l\x1b[?1006l"

def to_plot(run):
    for answer in (b"\r", b"\r", b"1\r", b"0\r"):
        run.send(answer)
        run.read(0.3)
    if not run.wait_for(ON):
        fail("no pointer reports switched on at the plot")
        return False
    return True

# The end: a reading on the status line, F12, the reports off, the plot left.
run = Run()
if to_plot(run):
    at = len(run.out)
    # The plot is 96 x 36 cells from column 3, row 3: column 28 is x = 170,
    # the middle of cell column 7; row 12 lies in cell row 5.
    run.send(b"\x1b[<35;28;12M")
    if not run.wait_for("строка 5, столбец 7, код".encode(), at):
        fail("no reading of cell (7, 5) on the status line: %r" % run.out[at:][-400:])
    if not run.wait_for(b"\x1b[40;1H", at):
        fail("the status line is not on the last row")
    at = len(run.out)
    run.send(b"\x1b[24~")
    saved = os.path.join(os.getcwd(), "varnplot-001.png")
    if not run.wait_for("Снимок экрана: varnplot-001.png".encode(), at):
        fail("F12: no status line naming %s: %r" % (saved, run.out[at:][-300:]))
    for _ in range(50):
        if os.path.exists(saved) and open(saved, "rb").read(8) == b"\x89PNG\r\n\x1a\n":
            break
        time.sleep(0.1)
    else:
        fail("F12 saved no PNG")
    at = len(run.out)
    run.send(b"\r")
    code = run.status()
    if code != 0:
        fail("the end: status %s" % code)
    rest = run.out[at:]
    if OFF not in rest:
        fail("the end: the pointer reports were not switched off")
    left = rest[rest.rfind(b"\x1b[?1049l"):] if b"\x1b[?1049l" in rest else b""
    if b"PRESS KEY" not in left:
        fail("the end: the plot is not on the main screen after the run: %r" % left[-300:])

# Ctrl-C and Ctrl-Z on the plot.
run = Run()
if to_plot(run):
    at = len(run.out)
    run.send(b"\x1a")
    if not run.wait_for(OFF, at):
        fail("Ctrl-Z: the pointer reports were not switched off")
    # Continued at once (no shell stops it here), the plot takes them again.
    if not run.wait_for(ON, run.out.find(OFF, at) + 1 if run.out.find(OFF, at) >= 0 else at):
        fail("Ctrl-Z: the pointer reports were not switched on again when continued")
    at = len(run.out)
    run.send(b"\x03")
    code = run.status()
    if code != 130:
        fail("Ctrl-C: status %s" % code)
    if OFF not in run.out[at:]:
        fail("Ctrl-C: the pointer reports were not switched off")

if failures:
    sys.exit(1)
print("pointer readout in the terminal: all checks passed")
PY
