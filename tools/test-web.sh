#!/usr/bin/env bash
# Builds the web page and runs its tests in headless Chromium, against the
# native release build's snapshots of the same runs. Where Chromium cannot
# be installed: skipped with a note, but under CI (CI set, as .ci/run has
# it) a failure, so that the page's tests cannot go unrun unnoticed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/build-web.sh"
"$here/tools/build.sh" release
if ! "$here/tools/bootstrap.sh" browser; then
  if [ -n "${CI:-}" ]; then
    echo "FAILED: the web page tests did not run: Chromium could not be installed on this machine" >&2
    exit 1
  fi
  echo "SKIPPED: the web page tests: Chromium could not be installed on this machine" >&2
  exit 0
fi
cd "$here/tests/web"
npm ci --no-audit --no-fund --loglevel=error
# One browser per test file; a few files at a time on a shared machine.
node --test --test-reporter=spec --test-concurrency=4 ./*.test.mjs
# Figures, not a test: Compute for every example (the field on the screen,
# the whole report, the largest frame gap) and the page's size.
node compute-benchmark.mjs 3
