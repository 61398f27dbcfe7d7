#!/usr/bin/env bash
# Builds the web page: build/web/varnplot.html, one self-contained file (the
# program as WebAssembly, its script bundled from its modules, the font and
# the bundled examples).
# Installs emscripten through the bootstrap first; the glyph table comes from
# the font generator of the native release build, or from the one named by
# VARN_FONT_TOOL (the package build hands over its own). VARN_WEB_DIR puts
# the build elsewhere than build/web.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
web=${VARN_WEB_DIR:-build/web}
font_tool=${VARN_FONT_TOOL:-}
if [ -z "$font_tool" ]; then
  "$here/tools/bootstrap.sh"
  "$here/tools/build.sh" release make_font_table
  font_tool="$here/build/release/tools/make_font_table"
fi
"$here/tools/bootstrap.sh" web

# emscripten's JavaScript optimiser needs acorn, which Debian keeps where a
# node from elsewhere does not look.
for dir in /usr/share/nodejs /usr/lib/nodejs; do
  [ -d "$dir/acorn" ] && export NODE_PATH="$dir${NODE_PATH:+:$NODE_PATH}"
done

# The page's script is bundled from its modules by esbuild, which the page's
# npm packages (locked in src/platform/web/package-lock.json) bring.
npm ci --prefix src/platform/web --no-audit --no-fund --loglevel=error

emcmake cmake -S src/platform/web -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVARN_FONT_TOOL="$font_tool" \
  -DVARN_ESBUILD="$here/src/platform/web/node_modules/.bin/esbuild" >/dev/null
cmake --build "$web"

page=$web/varnplot.html
size=$(stat -c %s "$page")
limit=$((2 * 1024 * 1024))
if [ "$size" -gt "$limit" ]; then
  echo "build-web: $page is $size bytes, more than the 2 MB a page may have" >&2
  exit 1
fi
echo "build-web: $page ($size bytes)"
