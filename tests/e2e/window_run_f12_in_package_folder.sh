#!/usr/bin/env bash
# F12 on an example the package installed (the folder the desktop's menu
# opens): the picture goes to the user's pictures folder, never into the
# package's, also where that could be written (as root), and the title and
# the notice name the whole path.
. "$(dirname "$0")/window_common.bash" "$@"

# An installed tree of this build: the program with its modules, and the
# package's data beside it.
tree="$scratch/tree"
example="$tree/share/varnplot/examples/corner"
mkdir -p "$tree/bin" "$example" "$scratch/pictures" || exit 1
built=$(dirname "$prog")
cp "$prog" "$built/varnplot-window.so" "$built/varnplot-png.so" "$tree/bin/" || exit 1
cp "$field/VARNFLD" "$example/" || exit 1
prog="$tree/bin/varnplot"
export XDG_PICTURES_DIR="$scratch/pictures"
pictures=$(cd "$scratch/pictures" && pwd -P)

title() { xdotool getwindowname "$wid" 2>/dev/null; }
title_is() { [ "$(title)" = "$1" ]; }
notice_shows() { take_shot && geometry && [ "$(window_pixel $(( OX + 1 )) $(( OY + 480 * S - 2 )))" = 0,0,170 ]; }

if start_program "$example"; then
  keys F12
  wait_for 10 title_is "VARNPLOT - saved $pictures/varnplot-001.png" || fail "after F12 the title is '$(title)'"
  wait_for 5 identify "$pictures/varnplot-001.png" >/dev/null 2>&1 || fail "no picture in the pictures folder"
  wait_for 5 notice_shows || fail "no notice in the window"
  ls "$example"/*.png >/dev/null 2>&1 && fail "a picture was written into the package's folder: $(ls "$example")"
  keys ctrl+c
  await_end
  [ "$status" = 130 ] || fail "Ctrl-C: status $status"
fi
verdict "F12 on an installed example"
