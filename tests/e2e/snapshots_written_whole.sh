#!/usr/bin/env bash
# A snapshot is a whole file or none: each is written under a temporary name
# and renamed into place. Runs that write into one folder at once leave
# every file whole, as one of them wrote it; a run killed while it writes
# leaves no part of a file under a snapshot's name; and a folder that takes
# no file (read-only, full) fails the run with one report, not one for each
# snapshot tried, and no empty files.
. "$(dirname "$0")/checks_common.bash" "$@"

# Every NNN.png of a folder a whole PNG file (every chunk's CRC right, the
# image data inflating, nothing after IEND), every NNN.txt a whole text dump.
check_whole() {  # what, folder
  python3 - "$2" <<'PY' || fail "$1: $(cat "$scratch/whole.err")"
import pathlib, re, struct, sys, zlib
bad = []
for f in sorted(pathlib.Path(sys.argv[1]).iterdir()):
    if not re.fullmatch(r"[0-9]{3,}\.(png|txt)", f.name):
        continue
    data = f.read_bytes()
    if f.suffix == ".txt":
        if data.count(b"\n") != 51:
            bad.append(f"{f.name}: {len(data)} bytes, not a whole text dump")
        continue
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        bad.append(f"{f.name}: {len(data)} bytes, no PNG signature")
        continue
    at, idat, end = 8, b"", False
    while at + 8 <= len(data) and not end:
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc = data[at + 8 + length:at + 12 + length]
        if len(crc) != 4 or struct.unpack(">I", crc)[0] != zlib.crc32(kind + body):
            bad.append(f"{f.name}: bad CRC of {kind!r} at {at}")
            break
        if kind == b"IDAT":
            idat += body
        end = kind == b"IEND"
        at += 12 + length
    else:
        if not end:
            bad.append(f"{f.name}: no IEND")
        elif at != len(data):
            bad.append(f"{f.name}: {len(data) - at} bytes after IEND")
        else:
            try:
                zlib.decompress(idat)
            except zlib.error as e:
                bad.append(f"{f.name}: image data: {e}")
if bad:
    open(sys.argv[1] + "/../whole.err", "w").write("; ".join(bad))
    sys.exit(1)
PY
}
# The snapshot files of a folder, the temporary ones left out.
snapshot_files() { (cd "$1" && ls | grep -E '^[0-9]{3,}\.(png|txt)$'); }

# Eight runs at once into one folder, on four fields, so that they write
# different pictures under the same names; rounds of them, each over the
# files the last left. Each file is then one of the runs' own.
fields=()
for name in floor-slab wall-corner panel-joint corner-panel-joint; do
  mkdir -p "$scratch/fields/$name" && cp "$src/examples/$name/VARNFLD" "$scratch/fields/$name/" || exit 1
  fields+=("$scratch/fields/$name")
  printf '\n\n0\n0\n\n' | "$prog" --display=plain --snapshot-dir "$scratch/alone-$name" "$scratch/fields/$name" >/dev/null
done
shared="$scratch/shared"
for round in $(seq 10); do
  pids=()
  for field_folder in "${fields[@]}" "${fields[@]}"; do
    printf '\n\n0\n0\n\n' | "$prog" --display=plain --snapshot-dir "$shared" "$field_folder" \
      >/dev/null 2>>"$scratch/shared.err" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || fail "round $round: a run ended $?: $(cat "$scratch/shared.err")"; done
done
check_whole "eight runs into one folder" "$shared"
for file in $(snapshot_files "$shared"); do
  found=0
  for alone in "$scratch"/alone-*; do cmp -s "$shared/$file" "$alone/$file" && found=1 && break; done
  [ $found = 1 ] || fail "eight runs into one folder: $file is no run's own"
done
[ "$(snapshot_files "$shared" | wc -l)" -eq "$(snapshot_files "$scratch/alone-floor-slab" | wc -l)" ] ||
  fail "eight runs into one folder: $(snapshot_files "$shared" | tr '\n' ' ')"
leftover=$(ls -A "$shared" | grep -vE '^[0-9]{3,}\.(png|txt)$')
[ -z "$leftover" ] || fail "eight runs into one folder left other files: $leftover"

# A run killed while it writes its first picture: a limit on the size of a
# file stops it by SIGXFSZ inside that write. No part of a file stands under
# the snapshot's name, and an older snapshot there stays as it was.
for before in none old; do
  killed="$scratch/killed-$before"
  mkdir -p "$killed"
  [ $before = old ] && cp "$scratch/alone-floor-slab/001.png" "$scratch/alone-floor-slab/001.txt" "$killed/"
  # (the shell's own word of the signal too kept out of the log)
  (cd "$field" && ulimit -f 2 && printf '\n\n0\n0\n\n' | exec "$prog" --display=plain --snapshot-dir "$killed" \
     >/dev/null 2>&1) 2>/dev/null
  status=$?
  [ $status -eq $((128 + $(kill -l XFSZ))) ] || fail "killed run ($before before): status $status, not SIGXFSZ"
  check_whole "killed run ($before before)" "$killed"
  if [ $before = old ]; then
    cmp -s "$killed/001.png" "$scratch/alone-floor-slab/001.png" || fail "killed run: the older 001.png is gone"
  else
    [ -z "$(snapshot_files "$killed")" ] || fail "killed run: left $(snapshot_files "$killed" | tr '\n' ' ')"
  fi
done

# A folder that takes no file: one report, status 1, no empty snapshot files.
# Read-only and full folders are tmpfs mounts where the tests may mount (as
# root in CI); elsewhere a folder without write permission stands in for the
# read-only one, and the full disk is not tried.
mounted=()
trap 'for m in "${mounted[@]}"; do umount "$m" 2>/dev/null; done' EXIT
mount_tmpfs() {  # folder, options
  mkdir -p "$1" && [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o "$2" varnplot-test "$1" 2>/dev/null && mounted+=("$1")
}
refusing=()
if mount_tmpfs "$scratch/read-only" ro,size=64k; then
  refusing+=("read-only|$scratch/read-only|Read-only file system")
elif [ "$(id -u)" -ne 0 ]; then
  chmod 555 "$scratch/read-only" && refusing+=("read-only|$scratch/read-only|Permission denied")
else
  echo "note: cannot mount a tmpfs: no read-only folder tried"
fi
if mount_tmpfs "$scratch/full" size=64k; then
  dd if=/dev/zero of="$scratch/full/filler" bs=4k 2>/dev/null
  refusing+=("full|$scratch/full|No space left on device")
else
  echo "note: cannot mount a tmpfs: no full disk tried"
fi
for case in "${refusing[@]}"; do
  IFS='|' read -r name folder reason <<<"$case"
  (cd "$field" && printf '\n\n0\n0\n\n' | "$prog" --display=plain --snapshot-dir "$folder" >/dev/null 2>"$scratch/err")
  status=$?
  [ $status -eq 1 ] || fail "$name folder: status $status, not 1"
  [ "$(cat "$scratch/err")" = "varnplot: cannot write $folder/001.png: $reason" ] ||
    fail "$name folder: not one report: $(cat "$scratch/err")"
  [ -z "$(ls -A "$folder" | grep -v '^filler$')" ] || fail "$name folder: left $(ls -A "$folder" | tr '\n' ' ')"
done

[ "$failures" -eq 0 ] && echo "snapshots written whole: all checks passed"
[ "$failures" -eq 0 ]
