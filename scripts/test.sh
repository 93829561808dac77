#!/usr/bin/env bash
# Builds everything and runs every test: native, under the sanitizers, the fuzz targets, the
# 32-bit and 64-bit Windows players under Wine, and the .deb with every stub in it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh linux tests windows
scripts/build-windows-deps.sh

presets=(linux linux-asan fuzz win32 win64)
declare -A build_folder=([linux]=build [linux-asan]=build-asan [fuzz]=build-fuzz
    [win32]=build-win32 [win64]=build-win64)
# Every stub is built before any test runs: the package test packs a movie for each.
for preset in "${presets[@]}"; do
    echo "== build $preset"
    cmake --preset "$preset"
    cmake --build --preset "$preset"
done
for preset in "${presets[@]}"; do
    echo "== test $preset"
    ctest --preset "$preset"
    # CTest names a skipped test but not why: the test's own one-line reason says it.
    grep -h '^SKIPPED: ' "${build_folder[$preset]}/Testing/Temporary/LastTest.log" || true
done
