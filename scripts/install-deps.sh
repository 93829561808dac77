#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build and the tests need and is missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config git ca-certificates python3
    libgtest-dev libgmock-dev libbenchmark-dev
    zlib1g-dev liblzma-dev
    clang-14 libclang-rt-14-dev
    libgtk-3-dev libwebkit2gtk-4.1-dev nodejs npm
    g++-mingw-w64-i686 mingw-w64-tools libz-mingw-w64-dev dpkg-dev xz-utils
    wine wine32:i386
    xvfb xdotool x11-utils imagemagick openbox
)

missing=()
for package in "${packages[@]}"; do
    # node and npm may come from elsewhere than Debian; take them as they are when present.
    case "$package" in
        nodejs) command -v node >/dev/null && continue ;;
        npm) command -v npm >/dev/null && continue ;;
    esac
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done

# The Windows stub links liblzma built from Debian's own source package.
sources=/etc/apt/sources.list.d/vorlenta-src.sources
need_update=false
if [ ! -f "$sources" ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$sources"
    need_update=true
fi

if [ ${#missing[@]} -gt 0 ] || $need_update; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
    $sudo apt-get update -o DPkg::Lock::Timeout=600
    if [ ${#missing[@]} -gt 0 ]; then
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
            -o DPkg::Lock::Timeout=600 "${missing[@]}"
    fi
fi
