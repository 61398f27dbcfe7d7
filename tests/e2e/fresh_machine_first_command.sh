#!/usr/bin/env bash
# The README's first command as a fresh machine runs it: a fresh clone of the
# tree runs tools/run-example.sh, answers piped in, in a private mount
# namespace whose /usr is an overlay without the files of every package that
# the full set-up installs and the first command does not. The run must end
# with status 0 and the program's stop message without installing anything,
# and the solver then works on an example as the README shows it. Nothing
# of the machine outside the namespace is touched.
. "$(dirname "$0")/checks_common.bash" "$@"
# One fresh machine is enough: the sanitizer build's tests leave it to the release build's.
case "$prog" in *sanitize*) echo "SKIP: the fresh machine is tried in the release build's tests"; exit 77 ;; esac
cannot() {
  if [ -n "${CI:-}" ]; then echo "FAIL: $* (CI is set, so this is a failure)"; exit 1; fi
  echo "SKIP: $*"; exit 77
}
for tool in git unshare mount dpkg-query /usr/bin/python3; do
  command -v "$tool" >/dev/null || cannot "$tool is not installed"
done
git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || cannot "the source folder $src is no git checkout to clone"
unshare -m --propagation private true 2>"$scratch/unshare.log" ||
  cannot "no private mount namespace here: $(cat "$scratch/unshare.log")"

clone="$scratch/clone"
git clone -q "$src" "$clone" || { echo "FAIL: git clone $src"; exit 1; }
# Changes not yet committed are part of the tree being tried.
git -C "$src" diff --binary HEAD >"$scratch/uncommitted.diff" &&
  { [ ! -s "$scratch/uncommitted.diff" ] || git -C "$clone" apply "$scratch/uncommitted.diff"; } ||
  { echo "FAIL: the uncommitted changes do not apply to the clone"; exit 1; }

# The packages tools/bootstrap.sh asks apt-get for on a machine that has none
# of them: its own lists, as the clone holds them.
stubs="$scratch/stubs"
mkdir -p "$stubs"
printf '#!/bin/sh\nexit 1\n' >"$stubs/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$stubs/sudo"
cat >"$stubs/apt-get" <<'EOF'
#!/bin/sh
[ "$1" = install ] || exit 0
shift
for word; do case "$word" in -*) ;; *) echo "$word" ;; esac; done
EOF
chmod +x "$stubs"/*
asked() { PATH="$stubs:$PATH" "$clone/tools/bootstrap.sh" "$@" 2>/dev/null | grep -v '^Installing: '; }
asked run >"$scratch/run.list" || { echo "FAIL: tools/bootstrap.sh run: $(cat "$scratch/run.list")"; exit 1; }
{ asked native && asked web && asked browser; } >"$scratch/full.list" ||
  { echo "FAIL: tools/bootstrap.sh: $(cat "$scratch/full.list")"; exit 1; }
grep -qx g++ "$scratch/run.list" && grep -qx googletest "$scratch/full.list" ||
  { echo "FAIL: the set-up's lists were not read: run: $(cat "$scratch/run.list"); full: $(cat "$scratch/full.list")"; exit 1; }
/usr/bin/python3 "$(dirname "$0")/files_beyond_first_command.py" "$scratch/run.list" "$scratch/full.list" \
  >"$scratch/removed.list" 2>"$scratch/removed.log" || { echo "FAIL: $(cat "$scratch/removed.log")"; exit 1; }
[ -s "$scratch/removed.list" ] || cannot "this machine has no package installed beyond the first command's"

mkdir -p "$scratch/overlay/upper" "$scratch/overlay/work" "$scratch/overlay/usr"
export clone scratch
unshare -m --propagation private bash -c '
  set -u
  usr="$scratch/overlay/usr"
  mount -t overlay overlay -o "lowerdir=/usr,upperdir=$scratch/overlay/upper,workdir=$scratch/overlay/work" "$usr" ||
    exit 77
  # Deleting in the merged view leaves a whiteout in the upper folder.
  sed "s|^/usr/|$usr/|" "$scratch/removed.list" | tr "\n" "\0" | xargs -0 rm -f
  # Whatever would be installed is the failure: apt-get only records that it was asked.
  for tool in apt-get apt; do
    printf "#!/bin/sh\necho \"%s \$*\" >>\"%s\"\nexit 1\n" "$tool" "$scratch/installs" >"$usr/bin/$tool"
    chmod +x "$usr/bin/$tool"
  done
  mount --bind "$usr" /usr || exit 77
  unset DISPLAY WAYLAND_DISPLAY
  cd "$clone" || exit 1
  printf "\n\n0\n0\n\n" | tools/run-example.sh >"$scratch/first.out" 2>&1
  echo "$?" >"$scratch/first.status"
  build/release/varn-heatsolver --report examples/wall-corner/detail.txt -o "$scratch/VARNFLD" \
    >"$scratch/solver.out" 2>&1
  echo "$?" >"$scratch/solver.status"
' >"$scratch/namespace.log" 2>&1
status=$?
[ "$status" -eq 77 ] && cannot "no private mount namespace with an overlay of /usr here: $(cat "$scratch/namespace.log")"
[ "$status" -eq 0 ] || fail "the namespace ended $status: $(cat "$scratch/namespace.log")"

packages=$(sed -n 's/ packages beyond.*//p' "$scratch/removed.log")
echo "without $(wc -l <"$scratch/removed.list") files of $packages packages"
[ ! -e "$scratch/installs" ] || fail "the first command tried to install: $(cat "$scratch/installs")"
[ "$(cat "$scratch/first.status" 2>/dev/null)" = 0 ] ||
  fail "tools/run-example.sh ended $(cat "$scratch/first.status" 2>/dev/null): $(tail -n 15 "$scratch/first.out")"
[ "$(tail -n 1 "$scratch/first.out")" = "Stop - Program terminated." ] ||
  fail "tools/run-example.sh did not end with the stop message: $(tail -n 5 "$scratch/first.out")"
[ "$(cat "$scratch/solver.status" 2>/dev/null)" = 0 ] && grep -q '^linear thermal transmittance psi' "$scratch/solver.out" ||
  fail "build/release/varn-heatsolver after the first command: $(tail -n 5 "$scratch/solver.out")"
cmp -s "$scratch/VARNFLD" "$clone/examples/wall-corner/VARNFLD" ||
  fail "the solver's field of the wall corner is not the bundled one"
[ "$failures" -eq 0 ] || exit 1
rm -rf "$clone"
echo "PASS"
