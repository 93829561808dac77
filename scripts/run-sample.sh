#!/usr/bin/env bash
# Builds the player, packs the bundled sample movie into a player file and starts it (needs a
# graphical session).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh linux
cmake --preset linux
cmake --build --preset linux
build/vorlenta-pack build --stub build/vorlenta-player --movie build/sample.swf --output build/Sample
exec build/Sample
