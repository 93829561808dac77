#!/usr/bin/env bash
# Builds the static libraries the Windows stubs link and Debian does not ship for mingw-w64:
# liblzma, from Debian's own xz-utils source package, for the 32-bit and the 64-bit player.
# Idempotent: a finished build is kept in build-windows-deps/<host>/ and reused.
# Usage: scripts/build-windows-deps.sh [HOST...]   (default: i686-w64-mingw32 x86_64-w64-mingw32)
set -euo pipefail
cd "$(dirname "$0")/.."

hosts=("$@")
[ ${#hosts[@]} -gt 0 ] || hosts=(i686-w64-mingw32 x86_64-w64-mingw32)
deps="$PWD/build-windows-deps"
# Only the LZMA1 decoder, which reads ZWS headers, built for size: the stubs' own code and data
# must stay small. A build made with other options is built again.
recipe="lzma1 decoder, small, -Os"

built() {
    local prefix="$deps/$1/prefix"
    [ "$(cat "$prefix/.liblzma-built" 2>/dev/null)" = "$recipe" ] &&
        [ -f "$prefix/lib/liblzma.a" ] && [ -f "$prefix/include/lzma.h" ]
}

pending=()
for host in "${hosts[@]}"; do
    if built "$host"; then
        echo "liblzma for $host: already built in $deps/$host/prefix"
    else
        pending+=("$host")
    fi
done
[ ${#pending[@]} -gt 0 ] || exit 0

# apt-get source needs a deb-src entry, which only this build needs: it goes in here, once.
sources=/etc/apt/sources.list.d/vorlenta-src.sources
if [ ! -f "$sources" ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $sudo tee "$sources" >/dev/null
    $sudo apt-get update -o DPkg::Lock::Timeout=600 >/dev/null
fi

# One unpacked source serves every host.
source_dir="$deps/xz-src"
rm -rf "$source_dir"
mkdir -p "$source_dir"
trap 'rm -rf "$source_dir"' EXIT
(cd "$source_dir" && apt-get source --download-only xz-utils >/dev/null &&
    dpkg-source --no-check -x ./*.dsc source >/dev/null)

for host in "${pending[@]}"; do
    prefix="$deps/$host/prefix"
    build="$deps/$host/xz-build"
    rm -rf "$build" "$prefix"
    mkdir -p "$build"
    # The tools, scripts, documentation and translations are not built. No threads, so the library
    # needs nothing beyond the C runtime.
    (cd "$build" && "$source_dir/source/configure" \
        --host="$host" --prefix="$prefix" \
        --enable-static --disable-shared \
        --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo \
        --disable-lzma-links --disable-scripts --disable-doc --disable-nls \
        --disable-threads \
        --disable-encoders --enable-decoders=lzma1 --enable-small \
        CFLAGS="-Os" >/dev/null &&
        make -j2 -C src/liblzma >/dev/null &&
        make -C src/liblzma install >/dev/null)
    rm -rf "$build"
    echo "$recipe" >"$prefix/.liblzma-built"
    echo "liblzma for $host: built in $prefix"
done
