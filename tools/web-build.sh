#!/usr/bin/env bash
# Builds the game for the browser with Debian's emscripten, into build/web/:
#   build/web/node/plix3d.js (+ .wasm)  the headless run, for node, reading and
#                                       writing real files (the golden cases)
#   build/web/page/                     the page: index.html, its script, style,
#                                       audio worklet, plix3d.js and plix3d.wasm
# The game and the emulated machine are compiled unchanged from src/; only
# src/hosts/web/ is the browser's own.
#
#   tools/web-build.sh [--serve [PORT]]
# With --serve the page is then served on http://127.0.0.1:PORT/ (default 8123).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out="$root/build/web"
jobs=$(nproc)

if ! command -v emcc >/dev/null; then
    echo "web-build: emcc not found; install Debian's emscripten (apt-get install emscripten)" >&2
    exit 1
fi
# emscripten's JavaScript optimiser needs Debian's node modules (acorn, terser).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# emscripten keeps its cache under /usr/share; a private one needs no root.
export EM_CACHE="${EM_CACHE:-$out/em-cache}"
if [[ ! -d "$EM_CACHE" ]]; then
    mkdir -p "$EM_CACHE"
    cp -a /usr/share/emscripten/cache/. "$EM_CACHE/"
fi

version=$(sed -n 's/^project(plix3d VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# The same warnings and floating-point rules as the native build: random draws
# become whole numbers through binary32 arithmetic that must round exactly.
cflags=(-std=c++20 -O2 -Wall -Wextra -Wpedantic -ffp-contract=off -fno-fast-math
        -fexceptions -Isrc "-DPLIX_VERSION=\"$version\"")

game_sources=(src/game/*.cpp src/game/arena/*.cpp)
# libpng is not built for WebAssembly; png_stored.cpp writes the screenshots.
machine_sources=(src/machine/*.cpp src/media/wav.cpp src/media/png_stored.cpp)
node_sources=("${game_sources[@]}" "${machine_sources[@]}" src/hosts/headless/*.cpp
              src/cli/finish.cpp src/cli/options.cpp src/main.cpp)
page_sources=("${game_sources[@]}" "${machine_sources[@]}" src/hosts/realtime/*.cpp
              src/hosts/web/*.cpp src/cli/finish.cpp src/web_main.cpp)

# Compiles every source once into build/web/obj/, in parallel, only when it or
# a header changed since (a header change rebuilds everything: the tree is small).
compile_all() {
    mkdir -p "$out/obj"
    local newest_header
    newest_header=$(find src -name '*.hpp' -newer "$out/obj/.stamp" 2>/dev/null | head -1 || true)
    [[ -f "$out/obj/.stamp" ]] || newest_header=all
    local todo=()
    for source in "$@"; do
        local object="$out/obj/${source//\//_}.o"
        if [[ -n "$newest_header" || ! -f "$object" || "$source" -nt "$object" ]]; then
            todo+=("$source")
        fi
    done
    if ((${#todo[@]} > 0)); then
        printf '%s\n' "${todo[@]}" | xargs -P "$jobs" -I{} sh -c \
            'em++ "$@" -c "$0" -o "'"$out"'/obj/$(echo "$0" | tr / _).o"' {} "${cflags[@]}"
    fi
    touch "$out/obj/.stamp"
}

objects_of() {
    for source in "$@"; do echo "$out/obj/${source//\//_}.o"; done
}

mapfile -t all_sources < <(printf '%s\n' "${node_sources[@]}" "${page_sources[@]}" | sort -u)
compile_all "${all_sources[@]}"

echo "web-build: linking the headless run for node"
mkdir -p "$out/node"
mapfile -t node_objects < <(objects_of "${node_sources[@]}")
# NODERAWFS: the run reads its key script and writes its outputs as real files.
em++ -O2 -fexceptions "${node_objects[@]}" -o "$out/node/plix3d.js" \
    -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node \
    --pre-js src/hosts/web/node_pre.js
cat >"$out/node/plix3d" <<EOF
#!/bin/sh
# The headless run compiled to WebAssembly, with the native program's command line.
exec node "$out/node/plix3d.js" "\$@"
EOF
chmod +x "$out/node/plix3d"

echo "web-build: linking the page"
mkdir -p "$out/page"
mapfile -t page_objects < <(objects_of "${page_sources[@]}")
# ASYNCIFY: the game's waits sleep by handing control back to the browser.
em++ -O2 -fexceptions "${page_objects[@]}" -o "$out/page/plix3d.js" \
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 \
    -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createPlix \
    -sEXPORTED_FUNCTIONS=_plix_web_run,_plix_web_key,_malloc \
    -sEXPORTED_RUNTIME_METHODS=ccall,stringToUTF8 \
    --js-library src/hosts/web/web_library.js
cp web/index.html web/page.js web/page.css web/audio_worklet.js "$out/page/"

echo "web-build: done"
ls -l "$out/node/plix3d.wasm" "$out/node/plix3d.js" 2>/dev/null
ls -l "$out/page/plix3d.wasm" "$out/page/plix3d.js" 2>/dev/null || true

if [[ "${1:-}" == "--serve" ]]; then
    exec node web/serve.mjs "$out/page" "${2:-8123}"
fi
