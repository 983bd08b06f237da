#!/usr/bin/env bash
# Installs the game as a Debian package on this machine: installs what the
# build lacks, builds the release game into the package (CPack) and installs
# it with apt-get (through sudo when not root). Then the game is in the
# desktop's menu and on the command line as /usr/games/plix3d; `sudo apt-get
# remove plix3d` takes it away again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --package
cmake --preset package >/dev/null
cmake --build --preset package -j"$(nproc)"
rm -f build/package/plix3d_*.deb
cpack --preset package >/dev/null
debs=(build/package/plix3d_*.deb)
if [[ ${#debs[@]} != 1 || ! -f ${debs[0]} ]]; then
    echo "install-package: cpack made no single plix3d_*.deb in build/package" >&2
    exit 1
fi
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "./${debs[0]}"
echo "install-package: installed ${debs[0]}: play with plix3d (or /usr/games/plix3d), or from the menu"
