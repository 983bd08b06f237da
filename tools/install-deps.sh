#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build and the tests need and
# this machine lacks. Uses sudo when not run as root.
#   install-deps.sh           the game
#   install-deps.sh --tests   the game and every test
#   install-deps.sh --web     the game and the browser build
set -euo pipefail

packages=(
    build-essential cmake pkg-config   # compiler and build
    libsdl2-dev                         # window, audio and keyboard
    libpng-dev                          # screenshots
    libgtest-dev libgmock-dev           # unit tests
)
if [[ "${1:-}" == "--tests" ]]; then
    packages+=(
        libbenchmark-dev                # benchmarks
        clang libclang-rt-14-dev        # libFuzzer and sanitizers
        xvfb xdotool imagemagick        # the game in a real window, under test
        xauth
        emscripten nodejs npm chromium  # the browser build and its test
    )
fi

if [[ "${1:-}" == "--web" ]]; then
    packages+=(emscripten nodejs)       # the browser build and its local server
fi

# Node.js and npm may come from elsewhere than Debian (with npm inside the
# nodejs package, which then conflicts with Debian's npm): a working command
# is enough.
provided_by_command() {
    case "$1" in
        nodejs) command -v node >/dev/null 2>&1 ;;
        npm) command -v npm >/dev/null 2>&1 ;;
        *) return 1 ;;
    esac
}

missing=()
for package in "${packages[@]}"; do
    provided_by_command "$package" && continue
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
