#!/usr/bin/env bash
# Records the pixel digests of the examples' snapshots anew
# (tests/data/snapshots/pixel-digests.txt), after a deliberate change of
# what the pages show, such as example fields made again: the snapshot test
# prints the digest of every page it compares. Needs a release build.
#   tools/record-pixel-digests.sh [build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=tests/data/snapshots/pixel-digests.txt
"$build/tests/examples_tests" --gtest_filter='Examples/SnapshotPixels.*' 2>/dev/null |
  grep -E '^[a-z0-9-]+ [0-9]+ [0-9]{3}\.png [0-9a-f]{16}$' >"$out.new" || true
[ "$(wc -l <"$out.new")" -eq 48 ] || { echo "expected 48 digests, got $(wc -l <"$out.new")" >&2; rm -f "$out.new"; exit 1; }
mv "$out.new" "$out"
echo "$out"
