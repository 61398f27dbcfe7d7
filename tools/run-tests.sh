#!/usr/bin/env bash
# Installs the dependencies, then builds and runs every test twice: in the
# release build and in the sanitizer build; then builds the web page and runs
# its tests in headless Chromium.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/bootstrap.sh"
jobs=$(nproc)
status=0
for name in release sanitize; do
  echo "=== $name build"
  "$here/tools/build.sh" "$name"
  echo "=== $name tests"
  ctest --test-dir "$here/build/$name" --output-on-failure -j "$jobs" || status=1
done
echo "=== web page"
"$here/tools/test-web.sh" || status=1
exit $status
