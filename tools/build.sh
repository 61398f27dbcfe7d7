#!/usr/bin/env bash
# Configures and builds one configuration: release (default), sanitize
# (address and undefined-behaviour sanitizers) or fuzz (the libFuzzer
# targets, built with clang and instrumented for address, undefined
# behaviour and coverage). The build goes to build/NAME.
# A second argument builds only that target (the web build needs just the
# font generator; the fuzz build makes only its targets unless told).
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-release}
target=${2:-}
case "$name" in
  release)  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARN_WERROR=ON) ;;
  sanitize) flags=(-DCMAKE_BUILD_TYPE=Debug -DVARN_SANITIZE=ON -DVARN_WERROR=ON) ;;
  fuzz)     flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARN_FUZZ=ON -DVARN_TESTS=OFF -DVARN_WERROR=ON
                   -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
            target=${target:-fuzzers} ;;
  *) echo "usage: tools/build.sh [release|sanitize|fuzz] [TARGET]" >&2; exit 2 ;;
esac
cmake -S . -B "build/$name" -G Ninja "${flags[@]}" >/dev/null
cmake --build "build/$name" ${target:+--target "$target"}
