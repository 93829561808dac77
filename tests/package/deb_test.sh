#!/usr/bin/env bash
# The .deb as a user gets it: made with CPack, installed (with dpkg as root; unpacked with dpkg -x
# otherwise, which the output says), then the installed vorlenta-pack packs a movie for every
# platform whose stub the package carries, finding each stub by --target alone.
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

packed=0
for target in linux windows windows-x64; do
    [ -d "$stubs/$target" ] || continue
    out="$work/player-$target"
    "$tool" build --target "$target" --movie "$sample" -o "$out"
    "$tool" extract "$out" "$work/back.swf"
    cmp -s "$work/back.swf" "$sample" || { echo "$target: the movie did not come back" >&2; exit 1; }
    stub=$(ls "$stubs/$target"/*)
    # A Windows player file's resources are the movie's, so it is the installed stub packed.
    "$tool" build --stub "$stub" --movie "$sample" -o "$work/from-stub"
    cmp -s "$work/from-stub" "$out" ||
        { echo "$target: the player file is not made of the installed stub" >&2; exit 1; }
    echo "packed the sample for $target with the installed tool"
    packed=$((packed + 1))
done
echo "$packed passed, 0 failed"
