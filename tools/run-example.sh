#!/usr/bin/env bash
# Installs what building and running needs (not the test tools), builds the
# program, its display and PNG modules and varn-heatsolver only, and runs
# the program on a bundled example (default: the floor slab resting on a
# wall). Extra arguments go to the program, e.g. --display=terminal.
# tools/run-tests.sh later adds the rest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
example=${VARN_EXAMPLE:-floor-slab}
"$here/tools/bootstrap.sh" run
VARN_TESTS=OFF "$here/tools/build.sh" release varnplot varnplot-terminal varnplot-window varnplot-png \
  varn-heatsolver
cd "$here/examples/$example"
exec "$here/build/release/varnplot" "$@"
