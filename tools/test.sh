#!/usr/bin/env bash
# Installs what is missing, builds the game with every test and tool (the
# debug preset), and runs them all; the browser's WebAssembly tests need the
# web builds and run with tools/web-check.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --tests
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$(nproc)"
ctest --preset debug -j"$(nproc)"
