#!/usr/bin/env bash
# Builds everything and runs every test: native, under the sanitizers, the fuzz targets, and the
# Windows stub under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

for preset in linux linux-asan fuzz win32; do
    echo "== $preset"
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
