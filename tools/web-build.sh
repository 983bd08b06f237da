#!/usr/bin/env bash
# Builds the game for the browser with Debian's emscripten, through the web
# presets:
#   build/web-node/plix3d      the headless run compiled to WebAssembly, for
#                              node, with the native program's command line
#   build/web-page/page/       the page: index.html, its script, style, audio
#                              worklet, plix3d.js and plix3d.wasm
#
#   tools/web-build.sh [--serve [PORT]]
# With --serve the page is then served on http://127.0.0.1:PORT/ (default 8123).
set -euo pipefail
cd "$(dirname "$0")/.."

serve=0
port=8123
case "${1:-}" in
    "") ;;
    --serve)
        serve=1
        port=${2:-8123}
        ;;
    *)
        echo "web-build: unknown option '$1' (use --serve [PORT] or none)" >&2
        exit 2
        ;;
esac
if ! command -v emcc >/dev/null; then
    echo "web-build: emcc not found; run: bash tools/install-deps.sh --web" >&2
    exit 1
fi

for preset in web-node web-page; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$(nproc)"
done
if ((serve)); then
    exec node web/serve.mjs build/web-page/page "$port"
fi
