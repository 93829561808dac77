#!/usr/bin/env bash
# The .deb as a user gets it: made with CPack, installed (with dpkg as root; unpacked with dpkg -x
# otherwise, which the output says), then the installed vorlenta-pack packs a movie for every
# platform whose stub the package carries, finding each stub by --target alone, and is refused
# for a platform whose stub the package does not carry.
# Usage: deb_test.sh BUILD_DIR SAMPLE.swf
set -euo pipefail
build=$1
sample=$2
work=$(mktemp -d)
installed=false
cleanup() {
    if $installed; then dpkg -r vorlenta >/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack --config CPackConfig.cmake -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/vorlenta_*.deb)
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W vorlenta >/dev/null 2>&1; then
    dpkg -i "$deb" >/dev/null
    installed=true
    root=/
    echo "installed $(basename "$deb") with dpkg"
else
    # Not root, or a vorlenta package of the user's own is installed: leave the system alone.
    dpkg -x "$deb" "$work/root"
    root=$work/root
    echo "unpacked $(basename "$deb") with dpkg -x (not installed: not root, or vorlenta is already installed)"
fi
tool=$root/usr/bin/vorlenta-pack
stubs=$root/usr/share/vorlenta/stubs

test -f "$root/usr/share/man/man1/vorlenta-pack.1" || { echo "no manual page" >&2; exit 1; }
test -f "$root/usr/share/doc/vorlenta/THIRD-PARTY-NOTICES" || { echo "no notices" >&2; exit 1; }
test -x "$stubs/linux/vorlenta-player" || { echo "no Linux stub" >&2; exit 1; }

# The package holds exactly the stubs that were built: a target's folder holds its stub, or is
# not there at all; a target without one is refused by name, leaving nothing behind.
declare -A stub_name=([linux]=vorlenta-player [windows]=vorlenta-player.exe
    [windows-x64]=vorlenta-player.exe)
packed=0
missing=0
for target in linux windows windows-x64; do
    stub=$stubs/$target/${stub_name[$target]}
    out="$work/player-$target"
    if [ ! -e "$stub" ]; then
        if [ -e "$stubs/$target" ]; then
            echo "$target: the package holds a folder for a stub it does not carry" >&2
            exit 1
        fi
        if "$tool" build --target "$target" --movie "$sample" -o "$out" 2>"$work/error"; then
            echo "$target: packed without a stub" >&2
            exit 1
        fi
        grep -q "no stub for the target $target" "$work/error" ||
            { echo "$target: the refusal does not name the target: $(cat "$work/error")" >&2; exit 1; }
        test ! -e "$out" || { echo "$target: a refused build left $out" >&2; exit 1; }
        echo "the package carries no $target stub, and --target $target says so"
        missing=$((missing + 1))
        continue
    fi
    "$tool" build --target "$target" --movie "$sample" -o "$out"
    "$tool" extract "$out" "$work/back.swf"
    cmp -s "$work/back.swf" "$sample" || { echo "$target: the movie did not come back" >&2; exit 1; }
    # A Windows player file's resources are the movie's, so it is the installed stub packed.
    "$tool" build --stub "$stub" --movie "$sample" -o "$work/from-stub"
    cmp -s "$work/from-stub" "$out" ||
        { echo "$target: the player file is not made of the installed stub" >&2; exit 1; }
    echo "packed the sample for $target with the installed tool"
    packed=$((packed + 1))
done

# --target all: every platform's player file, or, with a stub missing, none of them.
if "$tool" build --target all --movie "$sample" -o "$work/All" 2>"$work/error"; then
    [ "$missing" -eq 0 ] || { echo "--target all packed with a stub missing" >&2; exit 1; }
    cmp -s "$work/All" "$work/player-linux" && cmp -s "$work/All.exe" "$work/player-windows" &&
        cmp -s "$work/All-x64.exe" "$work/player-windows-x64" ||
        { echo "--target all did not write each platform's player file" >&2; exit 1; }
    echo "--target all wrote All, All.exe and All-x64.exe"
else
    [ "$missing" -gt 0 ] || { echo "--target all failed: $(cat "$work/error")" >&2; exit 1; }
    test -z "$(ls "$work" | grep '^All')" || { echo "--target all left a file behind" >&2; exit 1; }
    echo "--target all refuses with a stub missing: $(cat "$work/error")"
fi
echo "$packed passed, 0 failed"
