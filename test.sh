#!/usr/bin/env bash
# Builds Quillet with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test. Installs what is missing first. Exits non-zero on any failure.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
cd "$top"

scripts/install-deps

# A fresh clone in another folder still hits the cache.
export CCACHE_BASEDIR="$top"
build="$top/build/test"
cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DQUILLET_SANITIZE=ON -DQUILLET_TESTS=ON -DQUILLET_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
