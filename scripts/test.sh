#!/usr/bin/env bash
# Builds everything and runs every test: native, under the sanitizers, the fuzz targets, and the
# Windows stub under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

for preset in linux linux-asan fuzz win32; do
    echo "== $preset"
    if [ "$preset" = win32 ]; then scripts/build-win32-deps.sh; fi
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
