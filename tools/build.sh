#!/usr/bin/env bash
# Configures and builds one configuration: release (default), sanitize
# (address and undefined-behaviour sanitizers), fuzz (the libFuzzer
# targets, built with clang and instrumented for address, undefined
# behaviour and coverage) or package (the Debian package, built with the
# distribution's hardening flags from dpkg-buildflags, without the tests,
# and made into build/package/varnplot_VERSION-1_ARCH.deb by cpack, with the
# web page built into its web/ folder by tools/build-web.sh). The build
# goes to build/NAME, or to VARN_BUILD_DIR.
# Further arguments build only those targets (the web build needs just the
# font generator; the fuzz build makes only its targets unless told).
# VARN_TESTS=OFF leaves the tests out (and what only they need installed).
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-release}
shift || true
targets=("$@")
tests=${VARN_TESTS:-ON}
case "$name" in
  release)  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARN_WERROR=ON -DVARN_TESTS="$tests") ;;
  sanitize) flags=(-DCMAKE_BUILD_TYPE=Debug -DVARN_SANITIZE=ON -DVARN_WERROR=ON -DVARN_TESTS="$tests") ;;
  fuzz)     flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARN_FUZZ=ON -DVARN_TESTS=OFF -DVARN_WERROR=ON
                   -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
            [ ${#targets[@]} -gt 0 ] || targets=(fuzzers) ;;
  package)
    # As Debian builds a package: its flags (bind-now too), CPPFLAGS (the
    # fortified functions) given to the compilers, which CMake reads from
    # CFLAGS, CXXFLAGS and LDFLAGS when the build is first configured.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    eval "$(dpkg-buildflags --export=sh)"
    export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
    flags=(-DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DVARN_TESTS=OFF -DVARN_WERROR=ON
           -DVARN_WEB_PAGE="$(realpath -m "${VARN_BUILD_DIR:-build/$name}")/web/varnplot.html") ;;
  *) echo "usage: tools/build.sh [release|sanitize|fuzz|package] [TARGET...]" >&2; exit 2 ;;
esac
dir=${VARN_BUILD_DIR:-build/$name}
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" ${targets[@]+--target "${targets[@]}"}
if [ "$name" = package ]; then
  # The page is no Debian build: emscripten gets its own flags, not the
  # distribution's, and the glyph table comes from this build's generator.
  (for flag in $(dpkg-buildflags --list); do unset "$flag"; done
   VARN_WEB_DIR="$dir/web" VARN_FONT_TOOL="$(realpath "$dir")/tools/make_font_table" tools/build-web.sh >/dev/null)
  (cd "$dir" && cpack -G DEB >/dev/null)
  ls "$dir"/varnplot_*.deb
fi
