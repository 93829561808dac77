#!/usr/bin/env bash
# Builds the tools and shows what the bundled sample movie carries.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset linux
cmake --build --preset linux
build/vorlenta-pack info build/sample.swf
