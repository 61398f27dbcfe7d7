#!/usr/bin/env bash
# Installs the dependencies, then builds and runs every test twice: in the
# release build and in the sanitizer build; then builds the web page and runs
# its tests in headless Chromium. Where clang is there, the fuzz targets then
# run for VARN_FUZZ_SECONDS each (default 45), all at once.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/bootstrap.sh"
# emscripten before the native tests too: one of them compiles the
# calculation library's portable sources for the page, and the
# package check builds the page itself.
"$here/tools/bootstrap.sh" web
# At most 8 tests at once: the end-to-end runs wait on processes, servers
# and pseudo-terminals, and a machine that claims more processors than it
# can keep busy makes them slow enough to miss their deadlines, for no
# gain in wall time (8 at once here took no longer than 15).
jobs=$(nproc)
((jobs <= 8)) || jobs=8
status=0
for name in release sanitize; do
  echo "=== $name build"
  "$here/tools/build.sh" "$name"
  echo "=== $name tests"
  ctest --test-dir "$here/build/$name" --output-on-failure -j "$jobs" || status=1
done
echo "=== web page"
"$here/tools/test-web.sh" || status=1
if command -v clang++ >/dev/null; then
  echo "=== fuzz targets"
  "$here/tools/fuzz.sh" "${VARN_FUZZ_SECONDS:-45}" || status=1
else
  echo "=== fuzz targets skipped: no clang++"
fi
exit $status
