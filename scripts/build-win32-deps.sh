#!/usr/bin/env bash
# Builds the static libraries the Windows stub links and Debian does not ship for mingw-w64:
# liblzma, from Debian's own xz-utils source package. Idempotent: a finished build is kept in
# build-win32-deps/ and reused.
set -euo pipefail
cd "$(dirname "$0")/.."

host=i686-w64-mingw32
deps="$PWD/build-win32-deps"
prefix="$deps/prefix"
stamp="$prefix/.liblzma-built"

if [ -f "$stamp" ] && [ -f "$prefix/lib/liblzma.a" ] && [ -f "$prefix/include/lzma.h" ]; then
    echo "liblzma for $host: already built in $prefix"
    exit 0
fi

mkdir -p "$deps"
work="$deps/xz-src"
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && apt-get source --download-only xz-utils >/dev/null &&
    dpkg-source --no-check -x ./*.dsc source >/dev/null)

build="$deps/xz-build"
rm -rf "$build" "$prefix"
mkdir -p "$build"
cd "$build"
# Only the .lzma (LZMA1) and .xz (LZMA2) coders are linked; the tools, scripts, documentation and
# translations are not built. No threads, so the library needs nothing beyond the C runtime.
"$work/source/configure" \
    --host="$host" --prefix="$prefix" \
    --enable-static --disable-shared \
    --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo \
    --disable-lzma-links --disable-scripts --disable-doc --disable-nls \
    --disable-threads \
    --enable-encoders=lzma1,lzma2 --enable-decoders=lzma1,lzma2 \
    CFLAGS="-O2" >/dev/null
make -j2 -C src/liblzma >/dev/null
make -C src/liblzma install >/dev/null
rm -rf "$build" "$work"
touch "$stamp"
echo "liblzma for $host: built in $prefix"
