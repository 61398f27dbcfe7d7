# Shared by the whole runs in the window (tests/e2e/window_run_*.sh, one
# scenario each, so that they run side by side): a virtual X server of
# their own, the window's pixels read from screenshots of it, keys typed
# with xdotool, and waits on what the window shows or the program leaves
# instead of sleeps. Sourced with the script's own arguments: the program,
# the source folder and a scratch folder.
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
# The verdict, last thing in a script.
verdict() {
  [ "$failures" -eq 0 ] && echo "$1: all checks passed"
  [ "$failures" -eq 0 ]
}

# --- The virtual X server, on a display number it picks itself.
source "$(dirname "${BASH_SOURCE[0]}")/x_server.bash"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  stop_x_server TERM
  wait 2>/dev/null
}
trap cleanup EXIT
start_x_server 1600x1200 || { echo "FAIL: $x_server_problem"; exit 1; }

# --- Screenshots of the window and their pixels.
W=0 H=0 shot="$scratch/shot"
take_shot() {
  # Never with no window: import would wait for a click on the screen.
  [ -n "$wid" ] && import -window "$wid" "png:$shot.png" 2>/dev/null &&
    convert "$shot.png" -depth 8 "rgb:$shot.rgb" &&
    read -r W H < <(identify -format '%w %h\n' "$shot.png")
}
# The window pixel at (x, y) as "r,g,b".
window_pixel() {
  od -An -tu1 -j $(( ($2 * W + $1) * 3 )) -N3 "$shot.rgb" | awk '{ print $1 "," $2 "," $3 }'
}
# Where the picture lies in the window: the largest whole multiple of
# 640 x 480, centred in what the 24-pixel bar below it leaves (the windows
# here are large enough for one).
geometry() {
  local h=$(( H - 24 ))
  S=$(( W / 640 < h / 480 ? W / 640 : h / 480 )); OX=$(( (W - 640 * S) / 2 )); OY=$(( (h - 480 * S) / 2 ))
}
# A pixel of the frame (640 x 480, square pixels) and of the text page
# (640 x 400 stretched to the same 4:3 area), at the centre of the pixel.
frame_pixel() { geometry; window_pixel $(( OX + $1 * S + S / 2 )) $(( OY + $2 * S + S / 2 )); }
text_xy() { geometry; echo $(( OX + $1 * S + S / 2 )) $(( OY + (2 * $2 + 1) * 480 * S / 800 )); }
text_pixel() { window_pixel $(text_xy "$1" "$2"); }
# A pixel of the text page read from the window itself, not from the last
# screenshot: one process, quick enough to see each phase of the blink
# (267 ms) where a whole screenshot, under load, may take as long as one
# blink cycle and so see the same phase every time.
text_pixel_now_is() {  # x y rgb
  local xy
  xy=($(text_xy "$1" "$2"))
  [ -n "$wid" ] && [ "$(import -window "$wid" -crop "1x1+${xy[0]}+${xy[1]}" +repage -depth 8 rgb:- 2>/dev/null |
       od -An -tu1 | awk '{ print $1 "," $2 "," $3 }')" = "$3" ]
}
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

# --- What the program costs while it waits. The CPU it used is counted over
# a span that the checks of that screen take anyway (at least `seconds`,
# slept out if they were quicker), against a share of one processor.
now_ms() { local t=${EPOCHREALTIME/./}; echo $(( t / 1000 )); }
idle_from_ticks=0 idle_from_ms=0
idle_from() {  # pid: the span starts
  idle_from_ticks=$(cpu_ticks "$1") idle_from_ms=$(now_ms)
}
# Ends the span: at most `per_mille` thousandths of one processor in it.
expect_idle_since() {  # pid seconds per_mille what
  local left ticks span used
  left=$(( $2 * 1000 - ($(now_ms) - idle_from_ms) ))
  (( left <= 0 )) || sleep "$(printf '%d.%03d' $(( left / 1000 )) $(( left % 1000 )))"
  ticks=$(cpu_ticks "$1") || return
  span=$(( $(now_ms) - idle_from_ms ))
  used=$(( (ticks - idle_from_ticks) * 1000 / $(getconf CLK_TCK) ))
  (( used * 1000 <= span * $3 )) || fail "$4: $used ms of CPU in $span ms of waiting"
}

start_program() {  # folder, then options
  local dir=$1; shift
  (cd "$dir" && exec "$prog" --display=window "$@" >"$dir/out" 2>"$dir/err") &
  pid=$!
  pids+=("$pid")
  await_window "$pid" || { fail "no window appeared: $(cat "$dir/err")"; return 1; }
  focus
}
# Waits for the program's end; its exit status in `status`.
ended() { ! alive "$pid"; }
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

# The title page stands as far up as the console's closing lines scrolled it;
# the model's own text dump of it says how far (`page`: its 001.txt), the
# same whichever display shows it.
title_rows() {  # page
  top=$(head -n 25 "$1" | grep -n 'КАФЕДРА' | cut -d: -f1)
  prompt=$(head -n 25 "$1" | grep -n 'ДЛЯ НАЧАЛА РАБОТЫ' | cut -d: -f1)
  [ -n "$top" ] && [ -n "$prompt" ] || { fail "title page: the snapshot lacks the title"; top=4 prompt=24; }
  shift_rows=$(( (top - 4) * 16 ))
}
# For the runs that take no snapshots: the title page of a plain run, which
# ends at the first wait for want of a keyboard.
title_rows_of_plain_run() {
  local dir="$scratch/plain-title"
  mkdir -p "$dir" && cp "$field/VARNFLD" "$dir/" &&
    (cd "$dir" && "$prog" --display=plain --snapshot-dir snaps </dev/null >out 2>err)
  title_rows "$dir/snaps/001.txt"
}
# The title page in the window: row 23, column 1 is the light grey cell the
# version line wrapped to.
title_page_shown() { wait_for 10 shot_shows text_pixel 4 $(( 360 + shift_rows )) "$LIGHT_GREY"; }
