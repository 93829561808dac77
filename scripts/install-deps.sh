#!/usr/bin/env bash
# Installs from Debian's archive what the named parts of the work need and is missing.
# Usage: scripts/install-deps.sh [linux] [tests] [windows]   (no part named: all of them)
#   linux    building the Linux player and vorlenta-pack
#   tests    running the native tests: sanitizers, fuzzing, the X server the end-to-end tests use,
#            signing player files and reading their icons back, Chromium for the page, the audio
#            server the sound tests record and the MP3 encoder of their movies
#   windows  cross-building the Windows players and running them under Wine; on a host whose
#            kernel cannot execute Wine's 32-bit loader, also the emulator that runs it
#            (scripts/i386-emulation.sh)
set -euo pipefail
here=$(dirname "$0")

parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(linux tests windows)

packages=()
for part in "${parts[@]}"; do
    case "$part" in
        linux) packages+=(
            cmake g++ make pkg-config git ca-certificates python3 python3-pil
            libgtest-dev libgmock-dev libbenchmark-dev
            zlib1g-dev liblzma-dev libtomlplusplus-dev
            libgtk-3-dev libwebkit2gtk-4.1-dev libxtst-dev nodejs npm
            bubblewrap xdg-dbus-proxy) ;;
        tests) packages+=(
            clang-14 libclang-rt-14-dev libglib2.0-bin
            xvfb xdotool x11-utils imagemagick openbox
            osslsigncode openssl icoutils chromium
            pulseaudio pulseaudio-utils lame
            dbus-daemon at-spi2-core python3-pyatspi) ;;
        windows) packages+=(
            g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev
            dpkg-dev xz-utils
            wine wine64 wine32:i386
            xvfb xdotool x11-utils imagemagick openbox) ;;
        *) echo "install-deps.sh: unknown part '$part' (linux, tests, windows)" >&2; exit 2 ;;
    esac
done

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

sudo=""
[ "$(id -u)" -eq 0 ] || ! command -v sudo >/dev/null || sudo=sudo

if [ ${#missing[@]} -gt 0 ]; then
    # A package named twice is asked for once.
    mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
    # The 32-bit Wine loader comes from the i386 architecture, needed only by the Windows part.
    if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
        ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update -o DPkg::Lock::Timeout=600
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
        -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

if printf '%s\n' "${parts[@]}" | grep -qx windows && ! "$here/i386-emulation.sh" status >/dev/null; then
    # Status 3: this host cannot have the emulator; the 32-bit player's test says so when skipped.
    emulation=0
    $sudo "$here/i386-emulation.sh" setup || emulation=$?
    [ "$emulation" -eq 0 ] || [ "$emulation" -eq 3 ] || exit "$emulation"
fi
