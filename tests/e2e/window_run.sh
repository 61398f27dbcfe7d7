#!/usr/bin/env bash
# Whole runs in the window under a virtual X server: keys typed with xdotool,
# the window's pixels read from screenshots of it, F12 pictures, the blink,
# resizing, closing the window, and the exit status.
set -u
prog=$1 src=$2 scratch=$3
for tool in Xvfb xdotool import convert compare identify od python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
# In a sanitizer build the leak check at exit stops every thread, and the
# window system's own threads now and then crash it ("Tracer caught signal
# 11"), which fails the run for nothing of ours. Address errors are still
# caught; leaks are checked by the runs that open no window.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- The virtual X server, on a display number it picks itself.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# Polls a command every 0.1 s until it succeeds or `seconds` pass.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
wait_for 10 test -s "$scratch/display" || { echo "FAIL: Xvfb did not start: $(cat "$scratch/xvfb.log")"; exit 1; }
export DISPLAY=":$(cat "$scratch/display")"
unset WAYLAND_DISPLAY

# --- Screenshots of the window and their pixels.
wid="" W=0 H=0 shot="$scratch/shot" shift_rows=0
find_window() { wid=$(xdotool search --onlyvisible --name '^VARNPLOT' 2>/dev/null | head -n 1); [ -n "$wid" ]; }
take_shot() {
  import -window "$wid" "png:$shot.png" 2>/dev/null &&
    convert "$shot.png" -depth 8 "rgb:$shot.rgb" &&
    read -r W H < <(identify -format '%w %h\n' "$shot.png")
}
# The window pixel at (x, y) as "r,g,b".
window_pixel() {
  od -An -tu1 -j $(( ($2 * W + $1) * 3 )) -N3 "$shot.rgb" | awk '{ print $1 "," $2 "," $3 }'
}
# Where the picture lies in the window: the largest whole multiple of
# 640 x 480, centred (the windows here are large enough for one).
geometry() { S=$(( W / 640 < H / 480 ? W / 640 : H / 480 )); OX=$(( (W - 640 * S) / 2 )); OY=$(( (H - 480 * S) / 2 )); }
# A pixel of the frame (640 x 480, square pixels) and of the text page
# (640 x 400 stretched to the same 4:3 area), at the centre of the pixel.
frame_pixel() { geometry; window_pixel $(( OX + $1 * S + S / 2 )) $(( OY + $2 * S + S / 2 )); }
text_pixel() { geometry; window_pixel $(( OX + $1 * S + S / 2 )) $(( OY + (2 * $2 + 1) * 480 * S / 800 )); }
# Colours present in a region of the frame, as #RRGGBB, one per line.
frame_colours() {
  geometry
  convert "$shot.png" -crop "$(( $3 * S ))x$(( $4 * S ))+$(( OX + $1 * S ))+$(( OY + $2 * S ))" +repage \
    -format %c histogram:info: | grep -o '#[0-9A-F]\{6\}' | sort -u
}
text_colours() {
  geometry
  local y0=$(( OY + $2 * 480 * S / 400 )) y1=$(( OY + ($2 + $4) * 480 * S / 400 ))
  convert "$shot.png" -crop "$(( $3 * S ))x$(( y1 - y0 ))+$(( OX + $1 * S ))+$y0" +repage \
    -format %c histogram:info: | grep -o '#[0-9A-F]\{6\}' | sort -u
}
shot_shows() { take_shot && [ "$("$1" "$2" "$3")" = "$4" ]; }
expect_pixel() {  # kind x y rgb what
  local got; got=$("$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$5: ($2,$3) is $got, not $4"
}

# The VGA colours as 8-bit components (each 0..63 value * 255 / 63).
BLACK=0,0,0 BROWN=170,85,0 LIGHT_GREY=170,170,170 DARK_GREY=85,85,85
LIGHT_GREEN=85,255,85 YELLOW=255,255,85 BACKGROUND=28,0,0  # mode 18 entry 0 after SetBackground 7

keys() { xdotool key --delay 60 "$@"; }
focus() { xdotool windowfocus "$wid" 2>/dev/null; xdotool mousemove --window "$wid" 20 20 2>/dev/null; }

# CPU ticks the program used so far, all its threads.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# While waiting the program sleeps: in 2 s it may use at most `percent` of
# one processor. The text page redraws for the blink some four times a
# second (which costs little with a graphics card, more with the software
# rasteriser of a virtual X server); the frame only when something happens.
expect_idle() {  # pid percent what
  local before after
  before=$(cpu_ticks "$1") && sleep 2 && after=$(cpu_ticks "$1") || return
  (( (after - before) * 100 <= 2 * $(getconf CLK_TCK) * $2 )) ||
    fail "$3: $((after - before)) ticks of CPU in 2 s of waiting"
}

# At most `ms` milliseconds of CPU in `seconds` of waiting.
expect_cpu_under() {  # pid seconds ms what
  local before after
  before=$(cpu_ticks "$1") && sleep "$2" && after=$(cpu_ticks "$1") || return
  (( (after - before) * 1000 < $3 * $(getconf CLK_TCK) )) ||
    fail "$4: $(( (after - before) * 1000 / $(getconf CLK_TCK) )) ms of CPU in $2 s of waiting"
}

start_program() {  # folder, then options
  local dir=$1; shift
  (cd "$dir" && exec "$prog" --display=window "$@" >"$dir/out" 2>"$dir/err") &
  pid=$!
  pids+=("$pid")
  wait_for 20 find_window || { fail "no window appeared: $(cat "$dir/err")"; return 1; }
  focus
}
# Waits for the program's end; its exit status in `status`.
ended() { local state; state=$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null); [ -z "$state" ] || [ "$state" = Z ]; }
await_end() {
  if wait_for 20 ended; then
    wait "$pid"; status=$?
  else
    status=timeout
  fi
}

# --- The field: a wall corner (code 1 in columns 1-6 and rows 15-20, code 2
# elsewhere), temperatures from -20 at (1,2) rising to 20 across the corner.
field="$scratch/corner"
mkdir -p "$field"
awk 'BEGIN {
  printf " HEADER ONE\r\n HEADER TWO\r\n"
  for (j = 1; j <= 20; j++) {
    printf "%2d  ", j
    for (i = 1; i <= 20; i++) printf "%3d", (i <= 6 || j >= 15) ? 1 : 2
    printf "\r\n"
  }
  printf " ----\r\n"
  for (j = 1; j <= 20; j++) {
    printf " "
    for (i = 1; i <= 20; i++) { t = -20 + 40 * ((i - 1) + (j - 2)) / 33; if (t > 20) t = 20; printf "%6.1f", t }
    printf "\r\n"
  }
}' >"$field/VARNFLD"
printf 'not a picture\n' >"$field/varnplot-001.png"

# === A whole run, every wait typed into the window.
if start_program "$field" --snapshot-dir "$field/snaps"; then
  # The title page, as far up as the console's closing lines scrolled it
  # (the model's own text dump says how far): the brown bar of row 17, the
  # light grey cell that wrapped to row 23, the light green first line.
  page="$field/snaps/001.txt"
  wait_for 10 test -s "$page"
  top=$(head -n 25 "$page" | grep -n 'КАФЕДРА' | cut -d: -f1)
  prompt=$(head -n 25 "$page" | grep -n 'ДЛЯ НАЧАЛА РАБОТЫ' | cut -d: -f1)
  [ -n "$top" ] && [ -n "$prompt" ] || { fail "title page: the snapshot lacks the title"; top=4 prompt=24; }
  shift_rows=$(( (top - 4) * 16 ))
  wait_for 10 shot_shows text_pixel 140 $(( 264 + shift_rows )) "$BROWN" || fail "title page: no brown bar at row 17"
  cp "$shot.png" "$scratch/title.png"
  geometry
  [ "$S" -ge 1 ] || fail "title page: the window is smaller than the screen ($W x $H)"
  expect_pixel text_pixel 4 $(( 360 + shift_rows )) "$LIGHT_GREY" "title page: the wrapped cell at row 23, column 1"
  expect_pixel text_pixel 636 $(( 344 + shift_rows )) "$LIGHT_GREY" "title page: the version line's last blank"
  expect_pixel text_pixel 300 $(( 120 + shift_rows )) "$BLACK" "title page: background"
  text_colours 208 $(( 48 + shift_rows )) 192 16 | grep -qx '#55FF55' ||
    fail "title page: the department line is not light green"
  # The cursor blinks in the text colour of its cell, below the prompt.
  cursor_y=$(( prompt * 16 + 15 ))
  wait_for 3 shot_shows text_pixel 4 $cursor_y "$LIGHT_GREY" || fail "title page: the cursor never shows"
  wait_for 3 shot_shows text_pixel 4 $cursor_y "$BLACK" || fail "title page: the cursor never blinks off"
  expect_idle "$pid" 40 "title page"

  # F12 pictures the screen into the next free name; typed letters are
  # echoed, Backspace takes them back, characters CP866 lacks are dropped.
  shot_file() { wait_for 10 identify "$field/$1" >/dev/null 2>&1 || fail "F12 made no $1"; }
  keys F12 && shot_file varnplot-002.png
  xdotool type --delay 150 'Ёж'
  keys F12 && shot_file varnplot-003.png
  keys BackSpace BackSpace
  xdotool type --delay 150 '€'
  keys F12 && shot_file varnplot-004.png
  [ "$(cat "$field/varnplot-001.png")" = "not a picture" ] || fail "F12 overwrote an existing file"
  [ "$(identify -format '%wx%h' "$field/varnplot-002.png" 2>/dev/null)" = 640x400 ] ||
    fail "F12 picture is not the 640 x 400 text page"
  changed=$(compare -metric AE "$field/varnplot-002.png" "$field/varnplot-003.png" null: 2>&1)
  [ "${changed%% *}" -gt 0 ] 2>/dev/null && [ "${changed%% *}" -le 256 ] ||
    fail "two typed letters changed $changed pixels, not those of two cells"
  same=$(compare -metric AE "$field/varnplot-002.png" "$field/varnplot-004.png" null: 2>&1)
  [ "$same" = 0 ] || fail "after Backspace and an unmappable character $same pixels differ"

  # The dialogue: on to Table 1, type 12, take the 2 back, no changes.
  keys Return Return
  xdotool type --delay 60 12
  keys BackSpace Return
  xdotool type --delay 60 0
  keys Return

  # The plot.
  if wait_for 15 shot_shows frame_pixel 4 20 "$LIGHT_GREEN"; then
    cp "$shot.png" "$scratch/plot.png"
    expect_pixel frame_pixel 636 440 "$LIGHT_GREEN" "OuterFrame corner"
    expect_pixel frame_pixel 490 280 "$YELLOW" "SideFrame corner"
    expect_pixel frame_pixel 610 400 "$YELLOW" "SideFrame corner"
    expect_pixel frame_pixel 40 40 "$DARK_GREY" "GridFrame corner"
    expect_pixel frame_pixel 440 420 "$DARK_GREY" "GridFrame corner"
    expect_pixel frame_pixel 100 45 "$DARK_GREY" "vertical grid line"
    expect_pixel frame_pixel 435 400 "$DARK_GREY" "horizontal grid line beyond the last node column"
    expect_pixel frame_pixel 100 430 "$BACKGROUND" "below the vertical grid lines"
    expect_pixel frame_pixel 430 320 "$BACKGROUND" "construction outline over the grid line"
    expect_pixel frame_pixel 2 2 "$BACKGROUND" "background outside OuterFrame"
    expect_pixel frame_pixel 620 460 "$BACKGROUND" "background below OuterFrame"
    # The first legend row: the value of the first level in light green.
    legend=$(frame_colours 536 304 24 16 | tr '\n' ' ')
    [ "$legend" = "#1C0000 #55FF55 " ] || fail "first legend row holds the colours $legend"
    frame_colours 360 48 24 16 | grep -qx '#FFFF55' || fail "the base temperature label is not yellow"
    expect_idle "$pid" 5 "plot"

    # Resized smaller: the picture at scale 1, centred in black.
    xdotool windowsize "$wid" 1000 700
    if wait_for 10 shot_shows window_pixel 184 130 "$LIGHT_GREEN"; then
      cp "$shot.png" "$scratch/resized.png"
      expect_pixel window_pixel 0 0 "$BLACK" "letterbox"
      expect_pixel window_pixel 999 699 "$BLACK" "letterbox"
      expect_pixel frame_pixel 490 280 "$YELLOW" "SideFrame corner at scale 1"
    else
      fail "after resizing to 1000 x 700 the frame is not at scale 1 in the middle"
    fi
  else
    fail "the plot never appeared"
  fi
  keys Return
  await_end
  [ "$status" = 0 ] || fail "whole run: exit status $status, not 0: $(cat "$field/err")"
  grep -q '^ \{27\}ТИП ЗАДАЧИ -  1 *$' "$field/snaps/004.txt" 2>/dev/null ||
    fail "the typed problem type 12 with Backspace did not read as 1"
fi

# === A letter at the problem-type question: the report stands in the window,
# written as console output below the question, until a key; status 1 and the
# same report on the error output. F12 still pictures the screen, the report
# included, and confirms for a moment over the picture, in no picture itself.
rm -f "$field"/varnplot-00[2-9].png
if start_program "$field" --snapshot-dir "$field/error-snaps"; then
  wait_for 10 shot_shows text_pixel 4 $(( 360 + shift_rows )) "$LIGHT_GREY" || fail "error run: no title page"
  expect_cpu_under "$pid" 3 100 "title page, idle"
  keys Return Return
  xdotool type --delay 60 x
  keys Return
  sleep 1
  ended && fail "error run: the window closed at once"
  last=$(ls "$field/error-snaps"/*.png 2>/dev/null | tail -n 1)
  keys F12 && wait_for 10 identify "$field/varnplot-002.png" >/dev/null 2>&1 || fail "error run: F12 made no picture"
  if [ -n "$last" ] && [ -f "$field/varnplot-002.png" ]; then
    differ=$(compare -metric AE "$last" "$field/varnplot-002.png" null: 2>&1)
    [ "${differ%% *}" -gt 0 ] 2>/dev/null || fail "error run: the screen after the error is the last snapshot: no report on it"
    [ -f "$field/error-snaps/${last##*/}" ] && [ "$(ls "$field/error-snaps"/*.png | wc -l)" -eq 4 ] ||
      fail "error run: $(ls "$field/error-snaps" | tr '\n' ' ') are not the snapshots of a plain error run"
    convert "$field/varnplot-002.png" -format %c histogram:info: | grep -q '#0000AA' &&
      fail "error run: the F12 notice is in the F12 picture"
  fi
  # The notice: VGA blue and yellow at the picture's lower left corner.
  geometry
  take_shot && geometry
  notice=$(window_pixel $(( OX + 1 )) $(( OY + 480 * S - 2 )))
  [ "$notice" = 0,0,170 ] || fail "error run: no F12 notice at the lower left corner ($notice)"
  expect_cpu_under "$pid" 3 100 "the report on the screen, idle"
  take_shot && geometry
  notice=$(window_pixel $(( OX + 1 )) $(( OY + 480 * S - 2 )))
  [ "$notice" = 0,0,170 ] && fail "error run: the F12 notice stays"
  ended && fail "error run: the window did not wait for a key"
  keys space
  await_end
  [ "$status" = 1 ] || fail "error run: exit status $status, not 1"
  grep -q '^run-time error F1003: READ(CON)$' "$field/err" || fail "error run: no report on the error output: $(cat "$field/err")"
fi

# === No VARNFLD: the window opens with the report (naming the folder) and
# stays until a key; an empty VARNFLD is left, as the classroom program did.
nofield="$scratch/nofield" && mkdir -p "$nofield"
if start_program "$nofield"; then
  sleep 1
  take_shot && geometry
  [ -n "$(text_colours 0 16 640 48 | grep -v '#000000')" ] || fail "no VARNFLD: the report is not on the screen"
  ended && fail "no VARNFLD: the window did not wait for a key"
  keys Escape
  await_end
  [ "$status" = 1 ] || fail "no VARNFLD: exit status $status, not 1"
  grep -qF "no VARNFLD in the folder $(cd "$nofield" && pwd -P)," "$nofield/err" ||
    fail "no VARNFLD: the error output: $(cat "$nofield/err")"
  [ -f "$nofield/VARNFLD" ] && [ ! -s "$nofield/VARNFLD" ] || fail "no VARNFLD: no empty VARNFLD left"
fi

# === Full screen toggled twice gives the window back as it was, the whole
# picture in it, also without a window manager.
if start_program "$field"; then
  wait_for 10 shot_shows text_pixel 4 $(( 360 + shift_rows )) "$LIGHT_GREY" || fail "full screen: no title page"
  before=$(xdotool getwindowgeometry "$wid" | tail -n 2 | tr -s ' ')
  keys alt+Return
  sleep 1
  keys alt+Return
  sleep 1
  after=$(xdotool getwindowgeometry "$wid" | tail -n 2 | tr -s ' ')
  [ "$before" = "$after" ] || fail "full screen twice: the window was $before, is $after"
  take_shot
  expect_pixel text_pixel 636 $(( 344 + shift_rows )) "$LIGHT_GREY" "full screen twice: the version line's last blank"
  expect_pixel text_pixel 4 $(( 360 + shift_rows )) "$LIGHT_GREY" "full screen twice: row 23, column 1"
  keys ctrl+c
  await_end
fi

# === Closing the window while the program waits: status 130.
close_window() {
  python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
d = x.XOpenDisplay(None)
e = Event()
e.xclient.type = 33  # ClientMessage, as a window manager sends it
e.xclient.window = int(sys.argv[1])
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, int(sys.argv[1]), 0, 0, ctypes.byref(e))
x.XFlush(d)
PY
}
rm -f "$field"/varnplot-00[2-9].png
if start_program "$field"; then
  wait_for 10 shot_shows text_pixel 4 $(( 360 + shift_rows )) "$LIGHT_GREY" || fail "second run: no title page"
  close_window "$wid"
  await_end
  [ "$status" = 130 ] || fail "closing the window: exit status $status, not 130"
fi

# === Ctrl-C typed into the window: status 130 as well.
if start_program "$field"; then
  wait_for 10 shot_shows text_pixel 4 $(( 360 + shift_rows )) "$LIGHT_GREY" || fail "third run: no title page"
  keys ctrl+c
  await_end
  [ "$status" = 130 ] || fail "Ctrl-C in the window: exit status $status, not 130"
fi

# === A bundled example, where there is one: the same run, the fixed pixels.
example="$src/examples/wall-corner/VARNFLD"
[ -f "$example" ] || example=$(ls "$src"/examples/*/VARNFLD 2>/dev/null | head -n 1)
if [ -n "$example" ]; then
  run="$scratch/example" && mkdir -p "$run" && cp "$example" "$run/"
  if start_program "$run"; then
    wait_for 10 shot_shows text_pixel 4 $(( 360 + shift_rows )) "$LIGHT_GREY" || fail "example: no title page"
    keys KP_Enter Return  # the keypad's ENTER ends a line too
    xdotool type --delay 60 0
    keys Return
    xdotool type --delay 60 0
    keys Return
    if wait_for 15 shot_shows frame_pixel 4 20 "$LIGHT_GREEN"; then
      cp "$shot.png" "$scratch/example-plot.png"
      expect_pixel frame_pixel 610 400 "$YELLOW" "example: SideFrame corner"
      expect_pixel frame_pixel 40 40 "$DARK_GREY" "example: GridFrame corner"
      expect_pixel frame_pixel 2 2 "$BACKGROUND" "example: background"
      frame_colours 536 304 24 16 | grep -qx '#55FF55' || fail "example: first legend row is not light green"
    else
      fail "example $example: the plot never appeared"
    fi
    keys Return
    await_end
    [ "$status" = 0 ] || fail "example: exit status $status, not 0: $(cat "$run/err")"
  fi
fi

[ "$failures" -eq 0 ] && echo "window runs: all checks passed"
[ "$failures" -eq 0 ]
