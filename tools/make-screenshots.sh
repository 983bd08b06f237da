#!/usr/bin/env bash
# Remakes the README's two pictures from the game itself: the title screen,
# and a round of Beginners as the autopilot's golden case plays it, each the
# 320 x 200 screen as the headless run's --screenshot writes it; and, where
# Xvfb, xdotool and ImageMagick are installed, the replay viewer's timeline
# as the window draws it (docs/images/timeline.png, from viewer_e2e.sh).
#
#   tools/make-screenshots.sh [PLIX3D]     (default: build/release/plix3d)
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/release/plix3d}
if [[ ! -x "$binary" ]]; then
    echo "make-screenshots: $binary is not built (cmake --preset release && cmake --build --preset release)" >&2
    exit 2
fi
mkdir -p docs/images
"$binary" --headless --pacing queue --stop-after-plays 1 --screenshot docs/images/title.png
# The 300th Play falls in the first round, with the walls well laid.
"$binary" --headless --pacing queue --keys tests/golden/cases/beginners-autopilot/keys \
    --stop-after-plays 300 --screenshot docs/images/round.png
echo "make-screenshots: wrote docs/images/title.png and docs/images/round.png"
shots=$(mktemp -d)
if bash tests/hosts/desktop/viewer_e2e.sh "$binary" "$shots" >/dev/null; then
    cp "$shots/timeline.png" docs/images/timeline.png
    echo "make-screenshots: wrote docs/images/timeline.png"
else
    echo "make-screenshots: docs/images/timeline.png not remade (the viewer's window check did not pass)" >&2
fi
rm -rf "$shots"
