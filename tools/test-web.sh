#!/usr/bin/env bash
# Builds the web page and runs its tests in headless Chromium, against the
# native release build's snapshots of the same runs. Skipped, with a note,
# only where Chromium cannot be installed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/build-web.sh"
"$here/tools/build.sh" release
if ! "$here/tools/bootstrap.sh" browser; then
  echo "SKIPPED: the web page tests: Chromium could not be installed on this machine" >&2
  exit 0
fi
cd "$here/tests/web"
npm ci --no-audit --no-fund --loglevel=error
# One browser per test file; a few files at a time on a shared machine.
node --test --test-reporter=spec --test-concurrency=4 ./*.test.mjs
