#!/usr/bin/env bash
# Configures and builds one configuration: release (default) or sanitize
# (address and undefined-behaviour sanitizers). The build goes to build/NAME.
# A second argument builds only that target (the web build needs just the
# font generator).
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-release}
case "$name" in
  release)  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARN_WERROR=ON) ;;
  sanitize) flags=(-DCMAKE_BUILD_TYPE=Debug -DVARN_SANITIZE=ON -DVARN_WERROR=ON) ;;
  *) echo "usage: tools/build.sh [release|sanitize] [TARGET]" >&2; exit 2 ;;
esac
cmake -S . -B "build/$name" -G Ninja "${flags[@]}" >/dev/null
cmake --build "build/$name" ${2:+--target "$2"}
