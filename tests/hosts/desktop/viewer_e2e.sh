#!/usr/bin/env bash
# The replay viewer in a real window: plix3d --replay under Xvfb, driven by
# keys (xdotool key) and by the mouse on the timeline's bar (xdotool
# mousemove, click), checked by what a player sees: the title bar, the
# screen F12 saves, the exit status and the lines on standard error.
#
#   bash tests/hosts/desktop/viewer_e2e.sh [PATH/TO/plix3d [SHOT_FOLDER]]
#
# Checks:
#   - the title says "PLIX-3D replay" throughout (with "F1: menu" after it
#     until the menu has been opened once);
#   - End shows the recording's last screen (the headless replay's), Home
#     another; the viewer holds at the end until Esc;
#   - a click at the bar's right end seeks to the end, one at its left end
#     back to the start, a drag along it to a moment between;
#   - Esc leaves with status 0 and "Esc ended the replay"; after the end
#     was reached (End) the end line says the run agreed with its recording;
#   - F12 still saves the screen, Ctrl+- still notes the volume in the title;
#   - screenshots of the timeline (paused) at 640 x 480, 960 x 720 and in
#     full screen go to SHOT_FOLDER (the build folder's viewer-shots/), and
#     timeline.png there is a small one for the documentation.
# Needs Debian's xvfb, xdotool, x11-utils, openbox (for the full screen) and
# imagemagick; exit status 77 without them.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
e2e_name=viewer_e2e
e2e_tools=(xdotool xprop openbox import convert compare)
e2e_screen=1280x1024x24
# shellcheck source=../../support/window_e2e.sh
source "$here/../../support/window_e2e.sh" "$@"

# The recording: two short rounds, a crash in each, Esc in the wait after
# the second; its last screen as the headless replay leaves it.
printf '@1 2\n3000 Space\n7000 Esc\n' >"$work/two.keys"
"$binary" --headless --pacing queue --keys "$work/two.keys" --record "$work/two.replay" \
    2>"$work/record.stderr" || fail "the recording: $(cat "$work/record.stderr")"
"$binary" --headless --replay "$work/two.replay" --screenshot "$work/end.png" \
    2>"$work/headless.stderr" || fail "the headless replay: $(cat "$work/headless.stderr")"

key() { xdotool key --window "$window" "$@"; }

# open_viewer OPTIONS...: the viewer on the recording, its window found.
open_viewer() {
    env --default-signal=INT "$binary" --replay "${recording:-$work/two.replay}" "$@" 2>"$game_stderr" &
    game_pid=$!
    waiting_for="no viewer window" wait_until 10 window_found
    xdotool windowfocus --sync "$window" 2>/dev/null || true
}
leave() {
    xdotool key --window "$window" Escape 2>/dev/null
    local waiting_for="Esc did not end the viewer"
    wait_until 5 ended
    wait "$game_pid"
    status=$?
    game_pid=
}
ended() { ! kill -0 "$game_pid" 2>/dev/null; }

# saved_screen NAME: F12, then the picture it saved, as NAME.png in the work folder.
saved=0
saved_screen() {
    key F12
    saved=$((saved + 1))
    local waiting_for="F12 saved no screenshot"
    wait_until 5 pictures_are "$saved"
    cp "$(ls -t "$pictures"/plix3d/*.png "$pictures"/*.png 2>/dev/null | head -1)" "$work/$1.png"
}
pictures_are() { (($(ls "$pictures"/plix3d/*.png "$pictures"/*.png 2>/dev/null | wc -l) >= $1)); }
same_picture() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }

# The bar in the window: the layout of timeline_overlay.cpp for a window of
# W x H (the picture at 4:3 in it).
bar_geometry() {
    local w h pw ph px py unit
    read -r w h < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH|HEIGHT/ { printf "%s ", $2 }')
    if ((w * 3 > h * 4)); then ph=$h pw=$((h * 4 / 3)); else pw=$w ph=$((w * 3 / 4)); fi
    px=$(((w - pw) / 2)) py=$(((h - ph) / 2))
    unit=$((pw / 480)); ((unit < 1)) && unit=1
    bar_left=$((px + 6 * unit)) bar_right=$((px + pw - 6 * unit - 1))
    bar_y=$((py + ph - 23 * unit + 14 * unit + 3 * unit))
}

# ---- Keys: the title, End, Home, the hold at the end, Esc. ----
open_viewer
title_is "PLIX-3D replay" || title_is "PLIX-3D replay: F1: menu" || fail "the viewer's title is '$(title)', not 'PLIX-3D replay'"
key End
sleep 0.5
saved_screen at-end
same_picture "$work/at-end.png" "$work/end.png" || fail "End does not show the recording's last screen"
title_has "PLIX-3D replay: screenshot saved" || fail "after F12 the title is '$(title)'"
# The viewer holds at the end.
sleep 1
kill -0 "$game_pid" 2>/dev/null || fail "the viewer closed at the end of the recording"
key Home
sleep 0.5
key space
sleep 0.3
saved_screen at-start
same_picture "$work/at-start.png" "$work/end.png" && fail "Home still shows the last screen"
key ctrl+minus
waiting_for="Ctrl+- noted nothing" wait_until 3 title_has "PLIX-3D replay: volume 90 %"
leave
((status == 0)) || fail "Esc after the end: exit status $status ($(cat "$game_stderr"))"
grep -q 'Esc ended the replay' "$game_stderr" || fail "Esc: $(cat "$game_stderr")"
grep -q 'agreed with the recording' "$game_stderr" ||
    fail "the end was reached, yet no agreement was noted: $(cat "$game_stderr")"
note "ok: keys: title, End, Home, the hold at the end, F12, volume, Esc ($(tr '\n' ' ' <"$game_stderr"))"

# ---- The mouse on the bar: a click at each end, a drag between. ----
open_viewer --scale 2
key space  # paused: the timeline shows
sleep 0.3
bar_geometry
xdotool mousemove --window "$window" "$bar_right" "$bar_y" click 1
sleep 0.5
saved_screen clicked-end
same_picture "$work/clicked-end.png" "$work/end.png" || fail "a click at the bar's right end is not the end"
xdotool mousemove --window "$window" "$bar_left" "$bar_y" click 1
sleep 0.5
saved_screen clicked-start
same_picture "$work/clicked-start.png" "$work/end.png" && fail "a click at the bar's left end is still the end"
key Home
sleep 0.5
saved_screen home-paused
same_picture "$work/clicked-start.png" "$work/home-paused.png" ||
    fail "a click at the bar's left end is not the start Home shows"
xdotool mousemove --window "$window" "$bar_left" "$bar_y" mousedown 1 \
    mousemove --window "$window" $(((bar_left + bar_right) / 2)) "$bar_y" \
    mousemove --window "$window" "$bar_right" "$bar_y" mouseup 1
sleep 0.5
saved_screen dragged
same_picture "$work/dragged.png" "$work/end.png" || fail "a drag to the bar's right end is not the end"
grep -q 'agreed with the recording' "$game_stderr" && fail "agreement noted before the end"
leave
((status == 0)) || fail "the mouse viewer: exit status $status"
note "ok: the mouse: a click at either end of the bar and a drag along it seek"

# ---- The timeline at two window sizes and in full screen (which takes a
# window manager: openbox, from here on), on a longer recording: the
# autopilot's Beginners match of 40 rounds, paused at its 12th round. ----
"$binary" --headless --pacing queue --keys "$here/../../golden/cases/beginners-level-up/keys" \
    --record "$work/long.replay" 2>"$work/record.stderr" || fail "the long recording: $(cat "$work/record.stderr")"
recording=$work/long.replay
full_screen() { [[ $(xdotool getwindowgeometry "$window" 2>/dev/null) == *"Geometry: 1280x1024"* ]]; }
for size in 2 3 full; do
    if [[ $size == full ]]; then
        openbox >/dev/null 2>&1 &
        wm_pid=$!
        wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
        waiting_for="openbox did not start" wait_until 10 wm_running
        open_viewer --fullscreen
        waiting_for="the full screen" wait_until 5 full_screen
    else
        open_viewer --scale "$size"
    fi
    key space  # paused, then to the 12th round's start
    sleep 0.3
    for _ in $(seq 11); do key Next; done
    sleep 0.5
    name=viewer-timeline-$size
    [[ $size != full ]] && name=viewer-timeline-$((size * 320))x$((size * 240))
    import -window "$window" "$shots/$name.png" || fail "no screenshot of the window"
    leave
done
convert "$shots/viewer-timeline-640x480.png" -gravity south -crop 640x80+0+0 +repage "$shots/timeline.png" ||
    fail "no timeline.png"
note "ok: timeline screenshots in $shots"

rm -rf "$work"
note "all checks passed"
