#!/usr/bin/env bash
# The documentation of an installed tree holds together: `cmake --install`
# into a prefix, and every relative link and picture of every installed
# document resolves inside it, every man page a document names is installed,
# and varnplot(1) names every installed example.
. "$(dirname "$0")/checks_common.bash" "$@"
. "$(dirname "$0")/installed_docs.bash"
build=$(dirname "$prog")
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { echo "FAIL: cmake --install: $(cat "$scratch/install.log")"; exit 1; }
check_doc_links "$prefix"
check_man_examples "$prefix"
for doc in README.md HACKING.md docs/usage.md heatsolver/README.md; do
  cmp -s "$src/$doc" "$prefix/share/doc/varnplot/$doc" || fail "$doc is not installed as share/doc/varnplot/$doc"
done
[ "$failures" -eq 0 ] || exit 1
echo "PASS"
