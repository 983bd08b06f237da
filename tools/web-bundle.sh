#!/usr/bin/env bash
# Builds the browser game as one self-contained folder any static web host
# can serve, and a .zip of it:
#   build/web-bundle/plix3d-web/       index.html, the scripts, the style, the
#                                      WebAssembly, the service worker, the
#                                      manifest and the icons
#   build/web-bundle/plix3d-web.zip
#
#   tools/web-bundle.sh [--no-build] [NATIVE_BUILD_DIR]
# The page comes from the web-page preset (built first unless --no-build).
# Where the native build NATIVE_BUILD_DIR (default build/release, then
# build/debug) holds the PNG icons (icons/hicolor/NxN/apps/plix3d.png) they
# join the SVG icon in the manifest; without them the SVG serves alone.
#
# The host must serve .wasm as application/wasm (most do); the folder's
# .htaccess says so to Apache, and web/serve.mjs serves it so.
set -euo pipefail
cd "$(dirname "$0")/.."

build=1
native=""
for argument in "$@"; do
    case "$argument" in
        --no-build) build=0 ;;
        -*)
            echo "web-bundle: unknown option '$argument' (use --no-build, NATIVE_BUILD_DIR or none)" >&2
            exit 2
            ;;
        *)
            if [[ -n "$native" ]]; then
                echo "web-bundle: one native build folder at most, not '$native' and '$argument'" >&2
                exit 2
            fi
            native=$argument
            ;;
    esac
done
if [[ -n "$native" && ! -d "$native" ]]; then
    echo "web-bundle: no such native build folder: $native" >&2
    exit 2
fi

if ((build)); then
    if ! command -v emcc >/dev/null; then
        echo "web-bundle: emcc not found; run: bash tools/install-deps.sh --web" >&2
        exit 1
    fi
    cmake --preset web-page >/dev/null
    cmake --build --preset web-page -j"$(nproc)"
fi
page=build/web-page/page
files=(index.html page.js end_page.js gamepads.js keys.js layout.js library.js menu.js pause.js program_run.js
       replays.js settings.js share.js sound.js touch.js viewer.js wake_lock.js page.css menu.css audio_worklet.js plix3d.js
       plix3d.wasm plix3d_menu.js plix3d_menu.wasm sw.js manifest.webmanifest plix3d.svg)
for file in "${files[@]}"; do
    if [[ ! -f "$page/$file" ]]; then
        echo "web-bundle: $page/$file is missing; build the page: cmake --build --preset web-page" >&2
        exit 1
    fi
done

out=build/web-bundle
folder=$out/plix3d-web
rm -rf "$folder" "$out/plix3d-web.zip"
mkdir -p "$folder"
for file in "${files[@]}"; do
    cp "$page/$file" "$folder/$file"
done
cat >"$folder/.htaccess" <<'HTACCESS'
AddType application/wasm .wasm
AddType application/manifest+json .webmanifest
HTACCESS

# The PNG icons of the native build, where it made them.
if [[ -z "$native" ]]; then
    for candidate in build/release build/debug; do
        if [[ -d "$candidate/icons/hicolor" ]]; then
            native=$candidate
            break
        fi
    done
fi
sizes=()
if [[ -n "$native" && -d "$native/icons/hicolor" ]]; then
    mkdir -p "$folder/icons"
    for png in "$native"/icons/hicolor/*x*/apps/plix3d.png; do
        [[ -f "$png" ]] || continue
        size=$(basename "$(dirname "$(dirname "$png")")")
        cp "$png" "$folder/icons/plix3d-$size.png"
        sizes+=("$size")
    done
fi
if ((${#sizes[@]})); then
    node - "$folder/manifest.webmanifest" "${sizes[@]}" <<'NODE'
const fs = require('fs');
const [file, ...sizes] = process.argv.slice(2);
const manifest = JSON.parse(fs.readFileSync(file, 'utf8'));
for (const size of sizes) {
    manifest.icons.push({ src: `icons/plix3d-${size}.png`, sizes: size, type: 'image/png' });
}
fs.writeFileSync(file, JSON.stringify(manifest, null, 2) + '\n');
NODE
    echo "web-bundle: icons ${sizes[*]} from $native"
else
    echo "web-bundle: no PNG icons in a native build; the SVG icon serves alone"
fi

# zip where it is installed (install-deps.sh --web), else Python's zipfile
# (emscripten needs Python, so the browser build always has it).
if command -v zip >/dev/null; then
    (cd "$out" && zip -qr -X plix3d-web.zip plix3d-web)
else
    (cd "$out" && python3 -m zipfile -c plix3d-web.zip plix3d-web)
fi
bytes=$(du -sb "$folder" | cut -f1)
echo "web-bundle: $folder ($bytes bytes) and $out/plix3d-web.zip ($(stat -c %s "$out/plix3d-web.zip") bytes)"
