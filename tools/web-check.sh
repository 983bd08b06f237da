#!/usr/bin/env bash
# The browser build, checked: builds the web presets and the native debug
# build, then runs every test labelled `web` (ctest --preset web): the page's
# key map, gamepad map and sound clock natively, every golden case as
# WebAssembly under node against the native program and the recording, and
# the page in Debian's chromium. Last, the static folder of tools/web-bundle.sh
# is made and played offline from its own files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/web-build.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$(nproc)"
ctest --preset web -j"$(nproc)"
bash tools/web-bundle.sh --no-build build/debug
PLIX_PAGE_CASES=offline node web/page_features_test.mjs build/web-bundle/plix3d-web \
    build/web-bundle/test-output
