#!/usr/bin/env bash
# The browser build, checked: the headless run compiled to WebAssembly must
# give, under node, exactly the native program's traces and screens for every
# golden case; then the page is played in Debian's chromium.
#
# Needs emscripten, chromium, nodejs and npm (and what the native build
# needs); installs nothing but the page test's npm package (web/package-lock.json),
# when web/node_modules lacks it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

missing=()
for tool in emcc node npm chromium cmake; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]} > 0)); then
    echo "web-check: missing: ${missing[*]} (apt-get install emscripten chromium nodejs npm cmake)" >&2
    exit 1
fi

bash tools/web-build.sh
out="$root/build/web"

echo "== the native program and the golden-case runner"
cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DPLIX_DESKTOP=OFF -DPLIX_TESTS=ON >/dev/null
cmake --build "$out/native" --target plix3d golden_case -j"$(nproc)" >/dev/null

# The case's args file as words, as golden_case reads it: one option a line,
# split at its first blank into the option and its value; '#' lines are comments.
case_words() {
    local line option value
    while IFS= read -r line || [[ -n "$line" ]]; do
        line="${line%$'\r'}"
        line="${line#"${line%%[![:space:]]*}"}"
        [[ -z "$line" || "$line" == \#* ]] && continue
        option="${line%%[[:space:]]*}"
        printf '%s\n' "$option"
        if [[ "$line" != "$option" ]]; then
            value="${line#"$option"}"
            value="${value#"${value%%[![:space:]]*}"}"
            [[ -n "$value" ]] && printf '%s\n' "$value"
        fi
    done <"$1"
}

echo "== the page's key map and sound clock, natively"
mkdir -p "$out/test"
c++ -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -Isrc -o "$out/test/web_test" \
    tests/hosts/web/web_keys_test.cpp src/hosts/web/web_keys.cpp \
    tests/hosts/web/web_sound_test.cpp src/hosts/web/web_sound.cpp \
    src/hosts/realtime/steady_note_player.cpp src/machine/keyboard.cpp \
    src/machine/synth.cpp src/machine/note_queue.cpp -lgtest -lgtest_main -pthread
"$out/test/web_test" --gtest_brief=1

echo "== golden cases: WebAssembly under node against native"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
for dir in tests/golden/cases/*/; do
    name=$(basename "$dir")
    mapfile -t words < <(case_words "$dir/args")
    [[ -f "$dir/keys" ]] && words+=(--keys "$dir/keys")
    status_native=0
    status_wasm=0
    "$out/native/plix3d" "${words[@]}" --headless --trace "$scratch/native.jsonl" \
        --screenshot "$scratch/native.png" 2>"$scratch/native.err" || status_native=$?
    node "$out/node/plix3d.js" "${words[@]}" --headless --trace "$scratch/wasm.jsonl" \
        --screenshot "$scratch/wasm.png" 2>"$scratch/wasm.err" || status_wasm=$?
    problem=""
    if [[ $status_native -ne $status_wasm ]]; then
        problem="exit status $status_wasm, native $status_native"
    elif ! cmp -s "$scratch/native.jsonl" "$scratch/wasm.jsonl"; then
        problem="traces differ: $(cmp "$scratch/native.jsonl" "$scratch/wasm.jsonl" | head -1)"
    elif ! cmp -s "$scratch/native.err" "$scratch/wasm.err"; then
        problem="messages differ"
    elif ! "$out/native/tools/golden_case" --binary "$out/node/plix3d" --case "$dir" \
        >"$scratch/case.log" 2>&1; then
        # Trace line by line and the screenshot pixel by pixel, against the recording.
        problem="against the recording: $(head -3 "$scratch/case.log" | tr '\n' ' ')"
    fi
    if [[ -n "$problem" ]]; then
        echo "FAIL $name: $problem"
        failed=1
    else
        echo "ok   $name"
    fi
done
if ((failed)); then
    echo "web-check: the WebAssembly build differs from the native program" >&2
    exit 1
fi

echo "== the page in chromium"
# The test's one npm package, from web/package-lock.json, once.
if [[ ! -f web/node_modules/playwright-core/package.json ]]; then
    (cd web && npm ci --no-fund --no-audit --ignore-scripts >/dev/null)
fi
PLIX_CHROMIUM=$(command -v chromium) node web/browser_test.mjs "$out/page" "$out/node/plix3d.js"
