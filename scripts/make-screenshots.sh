#!/usr/bin/env bash
# Builds the player and makes the README's screenshots of its real window under Xvfb, in docs/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh linux tests
cmake --preset linux
cmake --build --preset linux
python3 scripts/make_screenshots.py build docs
