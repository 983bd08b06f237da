#!/usr/bin/env bash
# Installs what is missing, builds the release game (the game alone: no tests)
# and starts it. Options after the command go to the game, e.g.
# `bash tools/play.sh --laptop-keys`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
exec ./build/release/plix3d "$@"
