#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build and the tests need and
# this machine lacks; the one place that knows the package list. Uses sudo
# when not run as root.
#   install-deps.sh           the game
#   install-deps.sh --tests   and every test, tool, fuzzer and benchmark,
#                             the browser's tests included
#   install-deps.sh --web     and the browser build with its local server
#   install-deps.sh --package and the Debian package's build (cpack)
#   install-deps.sh --package-check
#                             and the checks of the package
#                             (tools/package-check.sh)
# The options combine.
set -euo pipefail
cd "$(dirname "$0")/.."

tests=0
web=0
package=0
package_check=0
for option in "$@"; do
    case "$option" in
        --tests) tests=1 ;;
        --web) web=1 ;;
        --package) package=1 ;;
        --package-check) package=1 package_check=1 ;;
        *)
            echo "install-deps: unknown option '$option' (use --tests, --web, --package, --package-check or none)" >&2
            exit 2
            ;;
    esac
done

packages=(
    build-essential cmake pkg-config   # compiler and build
    libsdl2-dev                         # window, audio and keyboard
    libpng-dev                          # screenshots
    libinih-dev                         # the settings file
)
if ((tests)); then
    packages+=(
        libgtest-dev libgmock-dev       # unit tests
        libbenchmark-dev                # benchmarks
        libboost-context-dev            # the step interface's fiber switch (src/agent/)
        pybind11-dev python3-dev        # the Python module plix3d (src/python/), built when present
        python3-numpy python3-pytest    # its NumPy views and its tests (tests/python/)
        libgif-dev                      # giflib: reads the GIFs the tests write
        clang libclang-rt-dev           # libFuzzer and sanitizers, for the default clang
        clang-format                    # the C++ layout check (tools/check-format.sh)
        xvfb xdotool imagemagick xauth  # the game in a real window, under test
        pulseaudio pulseaudio-utils     # a sound server with a null sink, for the window's sound
        x11-utils                       # xprop, xwininfo: the window's icon, hints and place, under test
        openbox                         # a window manager with title bars, for the window's tests
        emscripten nodejs npm chromium  # the browser build and its test
        man-db                          # the manual page's rendering test
        python3                         # the bots of the line protocol's tests (tests/bot/)
    )
fi
if ((web)); then
    packages+=(emscripten nodejs)       # the browser build and its local server
    packages+=(zip)                     # the static folder's .zip (tools/web-bundle.sh)
fi
if ((package)); then
    packages+=(dpkg-dev file)           # cpack's dependency list (dpkg-shlibdeps)
    packages+=(pybind11-dev python3-dev python3-numpy libboost-context-dev) # python3-plix3d's module
fi
if ((package_check)); then
    packages+=(
        lintian                         # Debian's checks of the package
        desktop-file-utils              # desktop-file-validate
        appstream                       # appstreamcli validate
        man-db                          # man 6 plix3d from the installed package
    )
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
if ((${#missing[@]} > 0)); then
    sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The page's browser test drives Debian's chromium through playwright-core,
# pinned in web/package-lock.json (no browser download).
if ((tests)) && [[ ! -f web/node_modules/playwright-core/package.json ]]; then
    echo "Installing web/node_modules from web/package-lock.json"
    (cd web && npm ci --no-fund --no-audit --ignore-scripts >/dev/null)
fi
