#!/usr/bin/env bash
# The Debian package as tools/build.sh package makes it (the distribution's
# hardening flags, stripped as its tools strip): lintian finds no error or
# warning, and of the information tags only those docs/packaging.md explains; the
# desktop entry, the AppStream metadata and the file type pass their
# validators; the file type knows field files by name and by content; the
# icon comes in every size; no maintainer script calls ldconfig.
. "$(dirname "$0")/checks_common.bash" "$@"
for tool in dpkg-buildflags lintian cpack dpkg-deb desktop-file-validate appstreamcli update-mime-database gio; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# One package is enough: the sanitizer build's tests leave it to the release build's.
case "$prog" in *sanitize*) echo "SKIP: the package is made and checked in the release build's tests"; exit 77 ;; esac

# The package's build folder is kept beside the scratch folder from run to
# run: ninja builds it again as it does any build, compiling only what
# changed, and cpack makes the package afresh.
package_build="$scratch-build"
rm -f "$package_build"/varnplot_*.deb
VARN_BUILD_DIR="$package_build" "$src/tools/build.sh" package >"$scratch/build.log" 2>&1 ||
  { echo "FAIL: tools/build.sh package: $(tail -n 20 "$scratch/build.log")"; exit 1; }
deb=$(ls "$package_build"/varnplot_*.deb 2>/dev/null | head -n 1)
[ -f "$deb" ] || { echo "FAIL: no package made: $(tail -n 5 "$scratch/build.log")"; exit 1; }

# lintian: nothing above information; what information remains is what the
# docs/packaging.md explains.
lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian.txt" 2>&1 ||
  fail "lintian: $(grep -v 'root privileges' "$scratch/lintian.txt")"
explained='^I: varnplot: (package-contains-documentation-outside-usr-share-doc \[usr/share/varnplot/(examples/[a-z0-9-]*/(detail\.txt|README\.md)|web/varnplot\.html)\]|spelling-error-in-binary anothe another \[usr/bin/varnplot\]|spelling-error-in-binary ment meant \[usr/bin/varn-heatsolver\])$'
unexplained=$(grep -E '^[A-Z]: ' "$scratch/lintian.txt" | grep -vE "$explained")
[ -z "$unexplained" ] || fail "lintian tags docs/packaging.md does not explain: $unexplained"
grep -q 'hardening-no-bindnow\|binary-has-unneeded-section\|uncompressed-manual-page\|maintscript-calls-ldconfig' \
  "$scratch/lintian.txt" && fail "lintian: $(cat "$scratch/lintian.txt")"
dpkg-deb -I "$deb" | grep -qE '^ *[0-9]+ bytes, +[0-9]+ lines +\*? *(postinst|postrm)' &&
  fail "the package has maintainer scripts: $(dpkg-deb -I "$deb")"

root="$scratch/root"
dpkg-deb -x "$deb" "$root" || exit 1
share="$root/usr/share"

# The documentation holds together in the package too, and the web page that
# varnplot(1) names is there for a lab to hand out.
. "$(dirname "$0")/installed_docs.bash"
check_doc_links "$root/usr"
check_man_examples "$root/usr"
page="$share/varnplot/web/varnplot.html"
head -c 200 "$page" 2>/dev/null | grep -qi '<!doctype html' || fail "no web page at /usr/share/varnplot/web/varnplot.html"
zcat "$share/man/man1/varnplot.1.gz" | grep -q '/usr/share/varnplot/web/varnplot.html' || fail "varnplot(1) does not name the web page"

# The desktop entry: valid, the program's own file type, the menu start known.
desktop-file-validate "$share/applications/varnplot.desktop" >"$scratch/desktop.txt" 2>&1
[ $? -eq 0 ] && [ ! -s "$scratch/desktop.txt" ] || fail "desktop-file-validate: $(cat "$scratch/desktop.txt")"
grep -qx 'MimeType=application/x-varnplot-field;' "$share/applications/varnplot.desktop" ||
  fail "the entry claims: $(grep MimeType "$share/applications/varnplot.desktop")"
grep -qx 'Exec=varnplot --desktop %f' "$share/applications/varnplot.desktop" || fail "the entry runs something else"

# AppStream.
metainfo=$(ls "$share"/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.txt" 2>&1 ||
  fail "appstreamcli validate: $(cat "$scratch/appstream.txt")"

# The file type: by name, and by content for a field under another name;
# other text stays text.
mkdir -p "$scratch/mime/mime/packages" "$scratch/files"
cp "$share/mime/packages/varnplot.xml" "$scratch/mime/mime/packages/"
update-mime-database "$scratch/mime/mime" >"$scratch/mime.txt" 2>&1 || fail "update-mime-database: $(cat "$scratch/mime.txt")"
cp "$src/examples/wall-corner/VARNFLD" "$scratch/files/VARNFLD"
cp "$src/examples/floor-slab/VARNFLD" "$scratch/files/field-copy"
printf ' 1  first\n 2  second\nnot a field\n' >"$scratch/files/notes"
type_of() {
  XDG_DATA_HOME="$scratch/mime" XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$scratch/files/$1" 2>/dev/null |
    sed -n 's/.*standard::content-type: //p'
}
for case in VARNFLD:application/x-varnplot-field field-copy:application/x-varnplot-field notes:text/plain; do
  file=${case%%:*} want=${case#*:}
  [ "$(type_of "$file")" = "$want" ] || fail "the file $file is taken for $(type_of "$file"), not $want"
done

# The icon in the usual sizes, and as a drawing.
for size in 16 22 24 32 48 64 128 256; do
  icon="$share/icons/hicolor/${size}x${size}/apps/varnplot.png"
  [ -f "$icon" ] || { fail "no ${size}x${size} icon"; continue; }
  if command -v identify >/dev/null; then
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(identify -format '%wx%h' "$icon")"
  fi
done
[ -f "$share/icons/hicolor/scalable/apps/varnplot.svg" ] || fail "no scalable icon"

# The documentation where the archive wants it; the modules where ldconfig
# does not look.
for file in usr/share/doc/varnplot/copyright usr/share/doc/varnplot/changelog.Debian.gz \
            usr/share/man/man1/varnplot.1.gz usr/share/man/man1/varn-heatsolver.1.gz; do
  [ -f "$root/$file" ] || fail "the package lacks $file"
done
for module in terminal window png; do
  ls "$root"/usr/lib/*/varnplot/varnplot-$module.so >/dev/null 2>&1 ||
    fail "the $module module is not in lib/<multiarch>/varnplot"
done

[ $failures -eq 0 ] && echo "package: all checks passed"
exit $((failures > 0))
