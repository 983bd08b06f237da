#!/usr/bin/env bash
# Remakes the README's two pictures from the game itself: the title screen,
# and a round of Beginners as the autopilot's golden case plays it, each the
# 320 x 200 screen as the headless run's --screenshot writes it; and, where
# Xvfb, xdotool and ImageMagick are installed, the replay viewer's timeline
# as the window draws it (docs/images/timeline.png, from viewer_e2e.sh) and
# the in-game menu over a round (docs/images/menu.png, from menu_e2e.sh, at
# half its size); and,
# where the page is built (tools/web-build.sh) and chromium is installed, the
# page's viewer on a phone (docs/images/viewer-phone.png, from
# web/viewer_test.mjs, at half its size).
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
if bash tests/hosts/desktop/menu_e2e.sh "$binary" "$shots" >/dev/null; then
    convert "$shots/menu-960x720.png" -sample 50% -strip -colors 8 PNG8:docs/images/menu.png
    echo "make-screenshots: wrote docs/images/menu.png"
else
    echo "make-screenshots: docs/images/menu.png not remade (the menu's window check did not pass)" >&2
fi
if [[ -f build/web-page/page/plix3d.js ]] && command -v node >/dev/null &&
    node web/viewer_test.mjs build/web-page/page "$binary" "$shots" >/dev/null; then
    convert "$shots/viewer-phone.png" -sample 50% -strip -colors 32 PNG8:docs/images/viewer-phone.png
    echo "make-screenshots: wrote docs/images/viewer-phone.png"
else
    echo "make-screenshots: docs/images/viewer-phone.png not remade (no page build, or its viewer check did not pass)" >&2
fi
rm -rf "$shots"
