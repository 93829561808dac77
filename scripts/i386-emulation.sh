#!/usr/bin/env bash
# Lets an x86-64 host whose kernel refuses 32-bit x86 programs run Wine's 32-bit loader, and so
# the 32-bit Windows player's tests: the kernel hands every i386 ELF program to qemu's user-mode
# emulator through a binfmt_misc entry. Wine's 64-bit programs stay native.
#
# What it leaves on the host: the binfmt_misc entry `vorlenta-i386` (gone at reboot; run this
# again) and one static program, /usr/local/lib/vorlenta/qemu-i386. `remove` takes both away.
# Bookworm's own qemu (7.2) ignores MAP_FIXED_NOREPLACE, and Wine 8's 32-bit start then fails
# with "failed to map the shared user data"; the qemu of bookworm-backports (10) works. Only its
# qemu-i386 is taken, fetched with an apt state of its own: the host's sources stay as they are
# and nothing from backports is installed.
#
# Usage: scripts/i386-emulation.sh [setup|status|remove]     (default: setup)
#   setup   makes the 32-bit loader run, when it does not; a host that runs it already is left
#           alone. Exit status 0 when it runs, 3 when this host cannot have the emulator (not
#           root, or a kernel without binfmt_misc), 1 on any other failure.
#   status  says whether the 32-bit loader runs: exit status 0 if it does, 1 if not.
#   remove  takes the entry and the program away again.
set -euo pipefail

loader=/usr/lib/wine/wine
entry=vorlenta-i386
emulator_dir=/usr/local/lib/vorlenta
emulator=$emulator_dir/qemu-i386
binfmt=/proc/sys/fs/binfmt_misc
oldest_working_qemu=8
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# What the kernel matches: the ELF identification of a 32-bit little-endian program of ELF
# version 1 (any OS ABI), e_type 2 or 3 (an executable or a position-independent one: the mask
# drops the low bit) and e_machine 3 (Intel 80386).
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00\xfe\xff\xff\xff'
# F: the kernel opens the emulator once, now, so it also serves programs in other mount
# namespaces and chroots; P: the program keeps its own argv[0], which qemu passes on.
flags=PF

say() { echo "i386-emulation: $*"; }
fail() {
    echo "i386-emulation: $*" >&2
    exit 1
}
cannot() {
    echo "i386-emulation: this host cannot have the emulator: $*" >&2
    exit 3
}

loader_runs() { "$loader" --version >/dev/null 2>&1; }

qemu_major() {
    "$1" --version 2>/dev/null | sed -n 's/^qemu-i386 version \([0-9][0-9]*\)\..*/\1/p'
}

entry_in_place() {
    [ -e "$binfmt/$entry" ] && grep -qx enabled "$binfmt/$entry" &&
        grep -qx "interpreter $emulator" "$binfmt/$entry" &&
        grep -qx "flags: $flags" "$binfmt/$entry"
}

emulator_fit() {
    local major
    major=$(qemu_major "$emulator")
    [ -n "$major" ] && [ "$major" -ge "$oldest_working_qemu" ]
}

# The Debian mirror the host already takes bookworm from, as apt itself sees it.
bookworm_mirror() {
    apt-cache policy 2>/dev/null |
        awk '$3 == "bookworm/main" && $2 ~ /^https?:\/\// { print $2; exit }'
}

fetch_emulator() {
    local mirror state deb
    mirror=$(bookworm_mirror)
    [ -n "$mirror" ] || fail "apt knows no Debian bookworm mirror to take bookworm-backports from"
    state=$(mktemp -d)
    # shellcheck disable=SC2064 # the folder is known now
    trap "rm -rf '$state'" EXIT
    mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/sources.list.d"
    echo "deb [arch=amd64 signed-by=$keyring] $mirror bookworm-backports main" \
        >"$state/sources.list"
    local private=(-o Dir::Etc::SourceList="$state/sources.list"
        -o Dir::Etc::SourceParts="$state/sources.list.d"
        -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache"
        -o Acquire::Languages=none -o APT::Sandbox::User=root -qq)
    say "fetching qemu-user from $mirror bookworm-backports"
    apt-get "${private[@]}" update || fail "cannot read bookworm-backports from $mirror"
    (cd "$state" && apt-get "${private[@]}" download qemu-user) ||
        fail "cannot download qemu-user from bookworm-backports"
    deb=$(echo "$state"/qemu-user_*.deb)
    [ -f "$deb" ] || fail "apt-get download left no qemu-user package"
    mkdir -p "$emulator_dir"
    dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/qemu-i386 >"$emulator.new" ||
        fail "the qemu-user package holds no usr/bin/qemu-i386"
    chmod 755 "$emulator.new"
    # The entry keeps the emulator open for programs of any root folder: it must need no library.
    if ldd "$emulator.new" 2>/dev/null | grep -q '=>'; then
        rm -f "$emulator.new"
        fail "the fetched qemu-i386 is not statically linked"
    fi
    mv -f "$emulator.new" "$emulator"
    emulator_fit || fail "the fetched emulator is too old: $("$emulator" --version | head -1)"
    say "installed $("$emulator" --version | head -1) as $emulator"
}

register() {
    [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" ||
        fail "cannot mount binfmt_misc on $binfmt"
    # An entry made before the emulator was replaced still runs the old one: made again.
    [ ! -e "$binfmt/$entry" ] || echo -1 >"$binfmt/$entry"
    printf ':%s:M::%s:%s:%s:%s\n' "$entry" "$magic" "$mask" "$emulator" "$flags" \
        >"$binfmt/register" || fail "the kernel refused the binfmt_misc entry"
    say "i386 programs now run through $emulator (binfmt_misc entry $entry)"
}

setup() {
    if loader_runs && { [ ! -e "$binfmt/$entry" ] || { entry_in_place && emulator_fit; }; }; then
        say "$loader runs here; nothing to do"
        return
    fi
    [ -x "$loader" ] || fail "$loader is missing: install Wine first (scripts/install-deps.sh windows)"
    [ "$(uname -m)" = x86_64 ] || cannot "it is not an x86-64 host"
    [ "$(id -u)" -eq 0 ] || cannot "registering the emulator needs root"
    grep -qw binfmt_misc /proc/filesystems || modprobe binfmt_misc 2>/dev/null || true
    grep -qw binfmt_misc /proc/filesystems || cannot "the kernel has no binfmt_misc"

    local fresh=no
    if ! emulator_fit; then
        fetch_emulator
        fresh=yes
    fi
    if [ "$fresh" = yes ] || ! entry_in_place; then
        register
    fi
    loader_runs || fail "$loader still does not run: $("$loader" --version 2>&1 | tail -1)"
    say "$loader runs: $("$loader" --version)"
}

status() {
    if loader_runs; then
        say "$loader runs: $("$loader" --version)"
        return 0
    fi
    say "$loader does not run here: $("$loader" --version 2>&1 | tail -1)"
    return 1
}

remove() {
    [ "$(id -u)" -eq 0 ] || fail "removing the emulator needs root"
    if [ -e "$binfmt/$entry" ]; then
        echo -1 >"$binfmt/$entry"
        say "removed the binfmt_misc entry $entry"
    fi
    if [ -e "$emulator" ]; then
        rm -f "$emulator"
        rmdir --ignore-fail-on-non-empty "$emulator_dir"
        say "removed $emulator"
    fi
}

case "${1:-setup}" in
    setup) setup ;;
    status) status ;;
    remove) remove ;;
    *)
        echo "usage: $0 [setup|status|remove]" >&2
        exit 2
        ;;
esac
