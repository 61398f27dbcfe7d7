# Checks of an installed tree's documentation, shared by the runs that
# install (cmake --install into a prefix, the Debian package unpacked).
# The caller has `fail`.

# Every relative link and picture of every installed Markdown document names
# a file of the installed tree, and every man page a document names is
# installed. PREFIX holds share/.
check_doc_links() {
  local prefix=$1 doc target path page docs=0
  while IFS= read -r -d '' doc; do
    docs=$((docs + 1))
    while IFS= read -r target; do
      case "$target" in '' | '#'* | *://* | mailto:*) continue ;; esac
      path="$(dirname "$doc")/${target%%#*}"
      [ -e "$path" ] || fail "${doc#"$prefix"/}: the link $target names nothing installed"
    done < <(grep -oE '\]\([^)[:space:]]*' "$doc" | cut -c3-; grep -oE '<img [^>]*src="[^"]*"' "$doc" | sed 's/.*src="//; s/"$//')
    while IFS= read -r page; do
      [ -f "$prefix/share/man/man1/$page.1.gz" ] || fail "${doc#"$prefix"/}: names $page(1), which is not installed"
    done < <(grep -oE '`[a-z-]+\(1\)`' "$doc" | tr -d '`' | sed 's/(1)$//' | sort -u)
  done < <(find "$prefix" -name '*.md' -print0)
  [ "$docs" -ge 5 ] || fail "only $docs Markdown documents are installed under $prefix"
}

# varnplot(1)'s FILES names every installed example, and the examples are
# installed with their descriptions and results.
check_man_examples() {
  local prefix=$1 files name dir count=0
  files=$(zcat "$prefix/share/man/man1/varnplot.1.gz" | sed -n '/^\.SH FILES/,/^\.SH /p' | tr -d '\\')
  for dir in "$prefix"/share/varnplot/examples/*/; do
    name=$(basename "$dir")
    count=$((count + 1))
    for file in VARNFLD detail.txt README.md; do
      [ -f "$dir/$file" ] || fail "the example $name is installed without its $file"
    done
    grep -qw -- "$name" <<<"$files" || fail "varnplot(1) FILES does not name the installed example $name"
  done
  [ "$count" -ge 1 ] || fail "no examples installed under $prefix/share/varnplot/examples"
  grep -qiE "\b$(printf '%s' "$count" | sed 's/^1$/one/; s/^2$/two/; s/^3$/three/; s/^4$/four/; s/^5$/five/; s/^6$/six/; s/^7$/seven/; s/^8$/eight/')\b ready field files" <<<"$files" ||
    fail "varnplot(1) FILES does not say that $count examples are installed: $(grep -i 'ready field' <<<"$files")"
}
