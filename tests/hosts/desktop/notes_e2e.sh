#!/usr/bin/env bash
# The window's notes over the picture, as a player sees them: plix3d under
# Xvfb, keys sent with xdotool, the window's pixels taken with ImageMagick's
# import and looked at where the notes' box stands (the layout of
# picture_notes.cpp for the window's size).
#
#   bash tests/hosts/desktop/notes_e2e.sh [PATH/TO/plix3d [SHOT_FOLDER]]
#
# Checks:
#   - "no sound device" shows when the game plays silently (SDL's dummy
#     driver), and lapses;
#   - "PAUSED" shows while the Pause key holds the game, in a 960 x 720
#     window and in full screen, its dots scaled with the picture, and goes
#     when the game goes on;
#   - the volume keys' note ("volume 90 %", "sound on" after Ctrl+M twice)
#     shows, with "no sound device" under it, and lapses;
#   - "SPACE next round · ESC end" shows in the wait after a round, in the
#     smallest window (320 x 240), and goes with the next round;
#   - F12 while PAUSED shows saves the game's screen alone (the window's
#     picture but for the box), and the note then names the folder and both
#     files (--screenshot-scale 2), as the title names the files;
#   - the title bar says what it said before the notes.
# Its screenshots go to SHOT_FOLDER (the build folder's notes-shots/).
# Needs Debian's xvfb, xdotool, x11-utils, openbox (for the full screen) and
# imagemagick; exit status 77 without them.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
e2e_name=notes_e2e
e2e_tools=(xdotool xprop openbox import convert compare)
e2e_screen=1920x1080x24
# shellcheck source=../../support/window_e2e.sh
source "$here/../../support/window_e2e.sh" "$@"

# The title with no note: the name alone, or with the menu's key until the
# menu has been opened once.
title_plain() { title_is "PLIX-3D" || title_is "PLIX-3D: F1: menu"; }
key() { xdotool key --window "$window" "$@"; }
trace_count() { grep -c -E "$1" "$work/game.jsonl" 2>/dev/null || true; }
trace_has() { (($(trace_count "$1") >= $2)); }

# start_game OPTIONS...: the game in its window, found and focused.
start_game() {
    rm -f "$XDG_STATE_HOME/plix3d/window.ini"
    env --default-signal=INT "$binary" --trace "$work/game.jsonl" "$@" 2>"$work/game.stderr" &
    game_pid=$!
    waiting_for="no game window" wait_until 10 window_found
    xdotool windowfocus --sync "$window" 2>/dev/null || true
}
end_game() {
    xdotool key --window "$window" Escape 2>/dev/null
    xdotool keyup Escape 2>/dev/null || true
    waiting_for="Esc did not end the game" wait_until 5 game_ended
    wait "$game_pid"
    local status=$?
    game_pid=
    ((status == 0)) || fail "Esc: exit status $status ($(cat "$work/game.stderr"))"
}
game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }

# shot NAME: the window's pixels as NAME.png in the work folder.
shot() { import -window "$window" "$work/$1.png" 2>/dev/null || fail "no screenshot of the window"; }

# notes_box COLUMNS ROWS: the box of picture_notes.cpp for ROWS rows, the
# longest COLUMNS characters, over the picture of the window as it is (at
# 4:3 in it, centred): box_x, box_y, box_w, box_h and unit.
# With picture_shape=square, the picture is 16:10 (--aspect square --integer
# in a window of whole multiples).
notes_box() {
    local w h pw ph px py across=4 down=3
    [[ ${picture_shape:-} == square ]] && across=16 down=10
    read -r w h < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH|HEIGHT/ { printf "%s ", $2 }')
    if ((w * down > h * across)); then ph=$h pw=$((h * across / down)); else pw=$w ph=$((w * down / across)); fi
    px=$(((w - pw) / 2)) py=$(((h - ph) / 2))
    unit=$((pw / 480))
    ((unit < 1)) && unit=1
    box_w=$((($1 * 8 + 6) * unit)) box_h=$((($2 * 10 - 2 + 6) * unit))
    box_x=$((px + (pw - box_w) / 2)) box_y=$((py + 3 * unit))
}

# colours IMAGE GEOMETRY: the colours within GEOMETRY, one "#RRGGBB COUNT" a line.
colours() {
    convert "$1" -crop "$2" +repage -format %c histogram:info:- 2>/dev/null |
        sed -n 's/^ *\([0-9]*\):.*\(#[0-9A-F]\{6\}\).*/\2 \1/p'
}

# box_shown NAME COLUMNS ROWS: a new shot NAME shows the box of that size:
# its frame cyan all round, black and the grey text alone inside; the
# text's pixels left in $grey.
box_shown() {
    shot "$1"
    notes_box "$2" "$3"
    local ring inside
    local edges=("${box_w}x${unit}+$box_x+$box_y" "${box_w}x${unit}+$box_x+$((box_y + box_h - unit))"
        "${unit}x${box_h}+$box_x+$box_y" "${unit}x${box_h}+$((box_x + box_w - unit))+$box_y")
    for edge in "${edges[@]}"; do
        ring=$(colours "$work/$1.png" "$edge" | cut -d' ' -f1 | sort -u | tr '\n' ' ')
        seen="the box's edge $edge is $ring"
        [[ $ring == "#00AAAA " ]] || return 1
    done
    inside=$(colours "$work/$1.png" "$((box_w - 2 * unit))x$((box_h - 2 * unit))+$((box_x + unit))+$((box_y + unit))")
    seen="inside the box: $(echo $inside)"
    grey=$(awk '$1 == "#AAAAAA" { print $2 }' <<<"$inside")
    [[ -n $grey && $(cut -d' ' -f1 <<<"$inside" | grep -v -c -x -e '#000000' -e '#AAAAAA') == 0 ]]
}
# box_gone NAME COLUMNS ROWS: a new shot NAME no longer shows that box.
box_gone() { ! box_shown "$@"; }

# ---- No sound device, PAUSED and the volume in the default window. ----
start_game --scale 3
waiting_for="no sound device's note" wait_until 5 box_shown no-sound 15 1
cp "$work/no-sound.png" "$shots/notes-no-sound.png"
title_plain || fail "with the no sound device note the title is '$(title)'"
waiting_for="no sound device's note did not lapse" wait_until 5 box_gone no-sound-gone 15 1
wait_until 10 trace_has '"ev":"play"' 1
key Pause
waiting_for="the Pause key's title" wait_until 5 title_is "PLIX-3D: Paused*"
waiting_for="PAUSED over the picture" wait_until 3 box_shown paused-960 6 1
paused_dots_2=$((grey / (unit * unit)))
((unit == 2 && grey % 4 == 0)) || fail "PAUSED at 960 x 720: unit $unit, $grey pixels of text"
cp "$work/paused-960.png" "$shots/notes-paused-960x720.png"
# Held for good: still there after the brief notes' time.
sleep 2.3
box_shown paused-960-later 6 1 || fail "PAUSED went while the game was paused ($seen)"
key ctrl+minus
waiting_for="Ctrl+Minus's title note" wait_until 3 title_is "PLIX-3D: volume 90 %"
# PAUSED, "volume 90 %" and "no sound device" under it.
waiting_for="the volume's note" wait_until 3 box_shown volume 15 3
cp "$work/volume.png" "$shots/notes-volume.png"
key ctrl+m
waiting_for="Ctrl+M's title note" wait_until 3 title_is "PLIX-3D: sound off (Ctrl+M brings it back)"
waiting_for="Ctrl+M's note" wait_until 3 box_shown sound-off 33 3
key ctrl+m
waiting_for="Ctrl+M's title note again" wait_until 3 title_is "PLIX-3D: sound on"
waiting_for="sound on's note" wait_until 3 box_shown sound-on 15 3
waiting_for="the volume's note did not lapse" wait_until 5 box_shown volume-gone 6 1
key Pause
waiting_for="the pause's end in the title" wait_until 3 title_plain
waiting_for="PAUSED did not go with the pause" wait_until 3 box_gone unpaused 6 1
end_game
note "ok: no sound device, PAUSED and the volume's notes show over the picture and go"

# ---- The wait after a round, in the smallest window. ----
start_game --scale 1 --speed 1000
wait_until 10 trace_has '"ev":"play"' 1
key 2
waiting_for="\"2\" started no round" wait_until 5 trace_has '"ev":"round"' 1
waiting_for="round 1 never ended" wait_until 30 trace_has '"ev":"crash"' 1
waiting_for="the end-of-round wait's title" wait_until 5 title_is "PLIX-3D: press Space to continue, Esc to end"
waiting_for="the wait's note" wait_until 5 box_shown wait-320 26 1
((unit == 1)) || fail "the wait at 320 x 240: unit $unit"
cp "$work/wait-320.png" "$shots/notes-wait-320x240.png"
key space
waiting_for="the space bar started no round" wait_until 5 trace_has '"ev":"round"' 2
# At ten times the speed round 2 may be over (and its wait's note back)
# before a loaded machine looks: once it is, the note's absence in it can no
# longer be seen.
gone_or_over() { box_gone next-round 26 1 || trace_has '"ev":"crash"' 2; }
waiting_for="the wait's note did not go" wait_until 3 gone_or_over
# Esc ends the game in the next wait (in a round it is no key of the game's).
waiting_for="round 2 never ended" wait_until 30 trace_has '"ev":"crash"' 2
waiting_for="the second wait's note" wait_until 5 box_shown wait-again 26 1
end_game
note "ok: the wait after a round shows its keys over the picture at 320 x 240, until the next round"

# ---- F12 while PAUSED shows: the game's screen alone is saved. ----
picture_shape=square
start_game --scale 2 --integer --aspect square --screenshot-scale 2
wait_until 10 trace_has '"ev":"play"' 1
waiting_for="no sound device's note did not lapse" wait_until 5 box_gone no-sound-640 15 1
key Pause
waiting_for="PAUSED over the picture" wait_until 3 box_shown before-f12 6 1
key F12
waiting_for="F12's title note" wait_until 5 title_is "PLIX-3D: screenshot saved: plix3d-*.png and plix3d-*-x2.png"
saved=$(ls "$pictures"/plix3d/plix3d-*.png 2>/dev/null | grep -v -e '-x2\.png$' | head -1)
[[ -f $saved && -f ${saved%.png}-x2.png ]] || fail "F12 saved no two screenshots in $pictures/plix3d"
# The window's picture, pixel for pixel the saved screen but for the box.
convert "$work/before-f12.png" -sample '320x200!' "$work/before-f12-screen.png"
mask=(-fill black -draw "rectangle $((box_x / 2 - 1)),$((box_y / 2 - 1)) $(((box_x + box_w) / 2 + 1)),$(((box_y + box_h) / 2 + 1))")
convert "$work/before-f12-screen.png" "${mask[@]}" "$work/window-masked.png"
convert "$saved" "${mask[@]}" "$work/saved-masked.png"
off=$(compare -metric AE "$work/window-masked.png" "$work/saved-masked.png" null: 2>&1 | awk '{ printf "%d", $1 }')
((off == 0)) || fail "the saved screen differs from the window's picture outside the notes in $off pixels"
box_geometry="$((box_w / 2))x$((box_h / 2))+$((box_x / 2))+$((box_y / 2))"
convert "$work/before-f12-screen.png" -crop "$box_geometry" +repage "$work/window-box.png"
convert "$saved" -crop "$box_geometry" +repage "$work/saved-box.png"
off=$(compare -metric AE "$work/window-box.png" "$work/saved-box.png" null: 2>&1 | awk '{ printf "%d", $1 }')
((off > 0)) || fail "the saved screen holds the notes' box"
# PAUSED, then where the shot went: the folder, and both files.
folder_note="screenshot saved in $pictures/plix3d"
((${#folder_note} <= 78)) || fail "the work folder's name is too long for one row: $folder_note"
waiting_for="the screenshot's note" wait_until 3 box_shown after-f12 "${#folder_note}" 4
cp "$work/after-f12.png" "$shots/notes-screenshot.png"
key Pause
end_game
picture_shape=
note "ok: F12 while PAUSED shows saves the game's screen alone; the note names the folder and both files"

# ---- PAUSED in full screen (a window manager's: openbox). ----
openbox >/dev/null 2>&1 &
wm_pid=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
waiting_for="openbox did not start" wait_until 10 wm_running
start_game --fullscreen
full_screen() { [[ $(xdotool getwindowgeometry "$window" 2>/dev/null) == *"Geometry: 1920x1080"* ]]; }
waiting_for="the full screen" wait_until 5 full_screen
wait_until 10 trace_has '"ev":"play"' 1
waiting_for="no sound device's note did not lapse" wait_until 5 box_gone no-sound-full 15 1
key Pause
waiting_for="PAUSED in full screen" wait_until 3 box_shown paused-full 6 1
((unit == 3)) || fail "PAUSED in full screen: unit $unit"
# The same dots as in the window, each 3 x 3 pixels, not 2 x 2.
((grey == paused_dots_2 * 9)) || fail "PAUSED in full screen has $grey pixels of text, not 9 x $paused_dots_2"
cp "$work/paused-full.png" "$shots/notes-paused-fullscreen.png"
key Pause
end_game
note "ok: PAUSED shows in full screen, its dots scaled with the picture"

note "screenshots in $shots"
rm -rf "$work"
note "all checks passed"
