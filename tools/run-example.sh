#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the program on a bundled
# example (default: the floor slab resting on a wall). Extra arguments go to
# the program, e.g. --display=terminal.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
example=${VARN_EXAMPLE:-floor-slab}
"$here/tools/bootstrap.sh"
"$here/tools/build.sh" release
cd "$here/examples/$example"
exec "$here/build/release/varnplot" "$@"
