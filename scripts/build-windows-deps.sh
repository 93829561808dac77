#!/usr/bin/env bash
# Builds the static libraries the Windows stubs link, for the 32-bit and the 64-bit player: liblzma,
# which Debian does not ship for mingw-w64, from Debian's own xz-utils source package, and zlib's
# inflater, from Debian's own zlib source package, built for size as Debian's own build is not.
# Idempotent: a finished build is kept in build-windows-deps/<host>/ and reused.
# Usage: scripts/build-windows-deps.sh [HOST...]   (default: i686-w64-mingw32 x86_64-w64-mingw32)
set -euo pipefail
cd "$(dirname "$0")/.."

hosts=("$@")
[ ${#hosts[@]} -gt 0 ] || hosts=(i686-w64-mingw32 x86_64-w64-mingw32)
deps="$PWD/build-windows-deps"
# Both built for size, the stubs' own code and data must stay small, and without unwind tables: no
# exception passes through C code. A build made with other options is built again.
# Only the LZMA1 decoder, which reads ZWS headers.
lzma_recipe="lzma1 decoder, small, -Os, no unwind tables"
# Only the inflater, which reads CWS headers and the page bundle: both are zlib streams, never gzip.
zlib_recipe="zlib 1:1.2.13.dfsg-1 inflate, NO_GZIP, -Os, no unwind tables"
size_cflags="-Os -fno-asynchronous-unwind-tables -fno-unwind-tables"

lzma_built() {
    local prefix="$deps/$1/prefix"
    [ "$(cat "$prefix/.liblzma-built" 2>/dev/null)" = "$lzma_recipe" ] &&
        [ -f "$prefix/lib/liblzma.a" ] && [ -f "$prefix/include/lzma.h" ]
}

zlib_built() {
    local prefix="$deps/$1/prefix"
    [ "$(cat "$prefix/.zlib-built" 2>/dev/null)" = "$zlib_recipe" ] &&
        [ -f "$prefix/lib/libz.a" ] && [ -f "$prefix/include/zlib.h" ]
}

# apt-get source needs a deb-src entry, which only this build needs: it goes in here, once.
add_source_entries() {
    local sources=/etc/apt/sources.list.d/vorlenta-src.sources
    if [ ! -f "$sources" ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $sudo tee "$sources" >/dev/null
        $sudo apt-get update -o DPkg::Lock::Timeout=600 >/dev/null
    fi
}

# Unpacks a source package into $1/source; one unpacked source serves every host.
unpack_source() {
    local dir="$1" package="$2"
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && apt-get source --download-only "$package" >/dev/null &&
        dpkg-source --no-check -x ./"${package%%=*}"_*.dsc source >/dev/null)
}

source_dirs=()
trap 'rm -rf "${source_dirs[@]}"' EXIT

lzma_pending=()
zlib_pending=()
for host in "${hosts[@]}"; do
    if lzma_built "$host"; then
        echo "liblzma for $host: already built in $deps/$host/prefix"
    else
        lzma_pending+=("$host")
    fi
    if zlib_built "$host"; then
        echo "zlib for $host: already built in $deps/$host/prefix"
    else
        zlib_pending+=("$host")
    fi
done
[ ${#lzma_pending[@]} -gt 0 ] || [ ${#zlib_pending[@]} -gt 0 ] || exit 0
add_source_entries

if [ ${#lzma_pending[@]} -gt 0 ]; then
    xz_source="$deps/xz-src"
    source_dirs+=("$xz_source")
    unpack_source "$xz_source" xz-utils
fi
for host in "${lzma_pending[@]}"; do
    prefix="$deps/$host/prefix"
    build="$deps/$host/xz-build"
    rm -rf "$build" "$prefix/.liblzma-built" "$prefix/include/lzma" "$prefix/include/lzma.h" \
        "$prefix/lib/liblzma."* "$prefix/lib/pkgconfig/liblzma.pc"
    mkdir -p "$build"
    # The tools, scripts, documentation and translations are not built. No threads, so the library
    # needs nothing beyond the C runtime.
    (cd "$build" && "$xz_source/source/configure" \
        --host="$host" --prefix="$prefix" \
        --enable-static --disable-shared \
        --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo \
        --disable-lzma-links --disable-scripts --disable-doc --disable-nls \
        --disable-threads \
        --disable-encoders --enable-decoders=lzma1 --enable-small \
        CFLAGS="$size_cflags" >/dev/null &&
        make -j2 -C src/liblzma >/dev/null &&
        make -C src/liblzma install >/dev/null)
    rm -rf "$build"
    echo "$lzma_recipe" >"$prefix/.liblzma-built"
    echo "liblzma for $host: built in $prefix"
done

if [ ${#zlib_pending[@]} -gt 0 ]; then
    # The version is named: the security pool's newer upload is not always reachable.
    zlib_source="$deps/zlib-src"
    source_dirs+=("$zlib_source")
    unpack_source "$zlib_source" zlib=1:1.2.13.dfsg-1
fi
for host in "${zlib_pending[@]}"; do
    prefix="$deps/$host/prefix"
    build="$deps/$host/zlib-build"
    rm -rf "$build" "$prefix/.zlib-built" "$prefix/include/zlib.h" "$prefix/include/zconf.h" \
        "$prefix/lib/libz.a"
    mkdir -p "$build" "$prefix/include" "$prefix/lib"
    # The sources inflate() needs, compiled as zlib's own makefile would, without its build system:
    # no deflater, no gzip files, no gzip streams.
    for unit in adler32 inffast inflate inftrees zutil; do
        # shellcheck disable=SC2086
        "$host-gcc" $size_cflags -DNO_GZIP -I"$zlib_source/source" \
            -c "$zlib_source/source/$unit.c" -o "$build/$unit.o"
    done
    "$host-ar" rcs "$prefix/lib/libz.a" "$build"/*.o
    cp "$zlib_source/source/zlib.h" "$zlib_source/source/zconf.h" "$prefix/include/"
    rm -rf "$build"
    echo "$zlib_recipe" >"$prefix/.zlib-built"
    echo "zlib for $host: built in $prefix"
done
