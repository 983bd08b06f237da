#!/usr/bin/env bash
# The in-game menu in a real window: plix3d under Xvfb, driven by keys
# (xdotool key), checked by what a player sees and keeps: the title bar, the
# window's picture, the screen F12 saves, the settings file, the recording.
#
#   bash tests/hosts/desktop/menu_e2e.sh [PATH/TO/plix3d [SHOT_FOLDER]]
#
# Checks:
#   - until the menu has been opened once the title says F1 opens it; F1
#     opens it in a round and in the end-of-round wait, and the game holds
#     (no Play goes by) while it is open; Esc closes it and the game goes on;
#   - the volume changed and a turn key rebound in the menu are in the
#     settings file after it closes, the player's comment and other lines
#     as they were; the rebound key turns the racer in the next round (the
#     recording has the PC key it pressed);
#   - a screenshot (F12) taken with the menu open is the game's screen alone;
#   - the window run, menu and all, replays headless to its own trace (ticks
#     and milliseconds aside);
#   - the next start keeps the settings and no longer names F1 in the title;
#   - a golden case's recording in the window's replay viewer, with the menu
#     opened and closed over it, ends with status 0 and the golden trace
#     (ticks and milliseconds aside);
#   - scan lines and the frame rate turned on in the menu show at once and
#     are added to the settings file;
#   - a recording of the history opened from the menu shows in the viewer;
#   - screenshots of the menu at 320 x 240, 960 x 720 and in full screen go to
#     SHOT_FOLDER (the build folder's menu-shots/).
# Needs Debian's xvfb, xdotool, openbox (for the full screen) and imagemagick;
# exit status 77 without them.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
e2e_name=menu_e2e
e2e_tools=(xdotool openbox import compare)
e2e_screen=1280x1024x24
# shellcheck source=../../support/window_e2e.sh
source "$here/../../support/window_e2e.sh" "$@"
golden="$here/../../golden/cases"
settings="$XDG_CONFIG_HOME/plix3d/plix3d.ini"
mkdir -p "$XDG_CONFIG_HOME/plix3d"

title_lacks() { [[ $(title) != *"$1"* ]]; }
plays() { grep -c '"ev":"play"' "$trace" 2>/dev/null || echo 0; }
count_at_least() { (($(grep -c -E "$1" "$trace" 2>/dev/null || echo 0) >= $2)); }
key() { xdotool key --delay 60 --window "$window" "$@"; }

# start NAME OPTIONS...: the game in its window, with a trace.
start() {
    trace="$work/$1.jsonl"
    game_stderr="$work/$1.stderr"
    shift
    "$binary" --trace "$trace" "$@" 2>"$game_stderr" &
    game_pid=$!
    window=
    waiting_for="no game window" wait_until 10 window_found
    xdotool windowactivate --sync "$window" 2>/dev/null || true
}
finish() {
    wait "$game_pid"
    status=$?
    game_pid=
    ((status == ${1:-0})) || fail "the game ended with status $status ($(cat "$game_stderr"))"
}
# shot FILE: the window's picture as the player sees it.
shot() { import -window "$window" "$1" 2>/dev/null || fail "no picture of the window for $1"; }
# holds: no Play goes by for half a second.
holds() {
    local before
    before=$(plays)
    sleep 0.5
    (($(plays) == before)) || fail "the game went on while the menu was open ($before, then $(plays) Plays)"
}

cat >"$settings" <<'EOF'
# the player's own comment, kept as it is
volume = 80
speaker = clean ; an inline note
EOF

# ---- A round and its wait, with the menu opened in both. ----
start round --scale 3 --record "$work/round.replay"
wait_until 5 title_has "F1: menu"
key 1
wait_until 10 count_at_least '"ev":"round"' 1
# The note that the dummy sound plays silently lapses first: the picture is
# the README's.
sleep 2
key F1
wait_until 5 title_has "menu"
holds
shot "$shots/menu-960x720.png"
# Sound, Volume one step down; then back to the game.
key Down Return Down Left Escape Escape
wait_until 5 title_lacks "menu"
before=$(plays)
wait_until 5 count_at_least '"ev":"play"' $((before + 5))
# Controls: Turn left rebound to z.
key F1
wait_until 5 title_has "menu"
# Controls; past Laptop keys and Key repeat to Turn left.
key Down Down Down Return
key Down Down Return z Escape Escape
wait_until 5 title_lacks "menu"
key z
# The end of the round: its wait, with the menu over it.
wait_until 30 title_has "Space"
mkdir -p "$pictures"
key F12
wait_until 5 test -n "$(ls "$pictures"/plix3d 2>/dev/null)"
plain=$(ls "$pictures"/plix3d/*.png | head -1)
key F1
wait_until 5 title_has "menu"
holds
shot "$shots/menu-wait.png"
sleep 1.1 # a new second: the next screenshot's name differs
key F12
wait_until 5 test "$(ls "$pictures"/plix3d/*.png | wc -l)" -ge 2
over=$(ls -t "$pictures"/plix3d/*.png | head -1)
[[ "$(compare -metric AE "$plain" "$over" null: 2>&1)" == 0 ]] ||
    fail "the screenshot taken with the menu open is not the game's screen alone"
key Escape
wait_until 5 title_lacks "menu"
key Escape
finish 0

head -1 "$settings" | grep -qx '# the player.s own comment, kept as it is' ||
    fail "the player's comment is gone: $(head -1 "$settings")"
grep -qx 'volume = 70' "$settings" || fail "the volume was not saved: $(cat "$settings")"
sed -n 2p "$settings" | grep -q '^volume' || fail "the volume's line moved: $(cat "$settings")"
grep -q '^speaker = clean ; an inline note$' "$settings" || fail "a line the menu did not change changed"
grep -qx 'bind = z=Ins' "$settings" || fail "the rebinding was not saved: $(cat "$settings")"
grep -q '^key [0-9]* Ins' "$work/round.replay" ||
    fail "z did not turn the racer after the menu rebound it"

# ---- The window's run replays headless to its own trace. ----
"$binary" --headless --replay "$work/round.replay" --trace "$work/replayed.jsonl" 2>"$work/replayed.stderr" ||
    fail "the window run's recording does not replay: $(cat "$work/replayed.stderr")"
strip() { sed -E 's/,"tick":[0-9]+//; s/,"ms":[0-9]+//' "$1"; }
cmp -s <(strip "$work/round.jsonl") <(strip "$work/replayed.jsonl") ||
    fail "the replay's trace is not the window's: $(diff <(strip "$work/round.jsonl") <(strip "$work/replayed.jsonl") | head -4)"

# ---- The next start: 320 x 240, the settings kept, no F1 in the title. ----
start small --scale 1
sleep 0.5
title_lacks "F1: menu" || fail "the title still names F1 after the menu was opened: $(title)"
key 1
wait_until 10 count_at_least '"ev":"round"' 1
key F1
wait_until 5 title_has "menu"
sleep 0.3
shot "$shots/menu-320x240.png"
key Escape
wait_until 5 title_lacks "menu"
# A closed terminal's signal ends the run as a closed window does; the
# history keeps it.
kill -TERM "$game_pid"
finish 0

# ---- Full screen, under a window manager; a recording opened from the menu. ----
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 0.5
start full --fullscreen
sleep 0.5
key F1
wait_until 5 title_has "menu"
sleep 0.3
import -window root "$shots/menu-fullscreen.png" 2>/dev/null || fail "no picture of the full screen"
# Display: scan lines and the frame rate, seen at once over the held game.
key Down Down Return
key Down Down Down Down Down Right Down Right
sleep 1.5
import -window root "$shots/menu-display.png" 2>/dev/null || fail "no picture of the full screen"
# Above the menu's box: the same held picture, now with its scan lines.
changed=$(compare -metric AE -crop 1280x150+0+40 "$shots/menu-fullscreen.png" "$shots/menu-display.png" null: 2>&1)
[[ "$changed" =~ ^[0-9]+$ ]] && ((changed > 1000)) ||
    fail "scan lines from the menu changed no picture ($changed pixels)"
# Recordings, the newest: the last run, in the replay viewer.
key Escape Down Down Down Return
sleep 0.3
shot "$shots/menu-recordings.png"
key Return
wait_until 10 title_has "PLIX-3D replay"
key Escape
finish 0
grep -Eq '^scanlines = yes$' "$settings" && grep -Eq '^frame[-_]rate = yes$' "$settings" ||
    fail "the settings new to the file are not at its end: $(cat "$settings")"

# ---- The menu over the replay viewer. ----
case_dir="$golden/esc-in-match-end-wait"
read -ra case_args <"$case_dir/args"
"$binary" --headless "${case_args[@]}" --keys "$case_dir/keys" --record "$work/golden.replay" \
    >/dev/null 2>&1 || fail "the golden case does not record"
start viewer --replay "$work/golden.replay"
sleep 0.5
key F1
wait_until 5 title_has "menu"
key Down Down
sleep 0.3
shot "$shots/menu-viewer.png"
key Escape Escape
wait_until 5 title_lacks "menu"
key Escape
finish 0
cmp -s <(strip "$case_dir/expected.jsonl") <(strip "$work/viewer.jsonl") ||
    fail "the viewer's trace is not the golden one: $(diff <(strip "$case_dir/expected.jsonl") <(strip "$work/viewer.jsonl") | head -4)"

note "passed; screenshots in $shots"
rm -rf "$work"
