#!/usr/bin/env bash
# Builds everything and runs every test: native, under the sanitizers, the fuzz targets, the
# 32-bit and 64-bit Windows players under Wine, and the .deb with every stub in it.
# Every preset's tests run even when an earlier preset's build or tests fail, so that one failure
# never hides how the rest fare; the run ends with one list of everything that failed and exits
# with status 1 if anything did.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh linux tests windows
scripts/build-windows-deps.sh

presets=(linux linux-asan fuzz win32 win64)
declare -A build_folder=([linux]=build [linux-asan]=build-asan [fuzz]=build-fuzz
    [win32]=build-win32 [win64]=build-win64)
declare -A built=()
failures=()
started=$SECONDS

# Every stub is built before any test runs: the package test packs a movie for each. win64 comes
# after linux and win32: the vorlenta-pack.exe it builds carries their stubs.
for preset in "${presets[@]}"; do
    echo "== build $preset"
    if cmake --preset "$preset" && cmake --build --preset "$preset"; then
        built[$preset]=yes
    else
        failures+=("$preset: the build failed")
    fi
done

for preset in "${presets[@]}"; do
    [ -n "${built[$preset]:-}" ] || continue
    echo "== test $preset"
    testing="${build_folder[$preset]}/Testing/Temporary"
    # CTest leaves the list of a run with failures in place after a run without any.
    rm -f "$testing/LastTestsFailed.log"
    preset_started=$SECONDS
    status=0
    ctest --preset "$preset" || status=$?
    echo "== test $preset took $((SECONDS - preset_started)) s"
    # CTest names a skipped test but not why: the test's own one-line reason says it.
    grep -h '^SKIPPED: ' "$testing/LastTest.log" 2>/dev/null || true
    if [ -s "$testing/LastTestsFailed.log" ]; then
        # One line per failed test: its number, a colon, its name.
        while IFS=: read -r _ name; do
            failures+=("$preset: $name")
        done <"$testing/LastTestsFailed.log"
    elif [ "$status" -ne 0 ]; then
        failures+=("$preset: ctest ended with status $status before naming a failed test")
    fi
done

echo "== all presets took $((SECONDS - started)) s"
if [ ${#failures[@]} -gt 0 ]; then
    echo "== failed:"
    printf '   %s\n' "${failures[@]}"
    exit 1
fi
echo "== every test passed"
