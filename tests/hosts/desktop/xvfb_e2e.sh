#!/usr/bin/env bash
# The real game in a real window: plix3d under Xvfb, keys sent to its window
# with xdotool, screenshots taken with ImageMagick and compared with the
# headless run's screenshots of the same moments.
#
#   bash tests/hosts/desktop/xvfb_e2e.sh [PATH/TO/plix3d]
#
# Needs Debian's xvfb, xdotool and imagemagick (installs nothing itself).
# Checks:
#   - without a display: one error line, exit status 2;
#   - the default window is 960 x 720 and shows the title screen;
#   - the title screen is the headless run's, pixel for pixel;
#   - "2" starts a match whose arena stands where the headless run draws it;
#   - Ins and Del turn the player racer (their cues are played);
#   - the end-of-round wait holds until the space bar, which starts the next round;
#   - Esc in the countdown and in the end-of-round wait ends the program, status 0;
#   - a quit request (what closing the window sends) and SIGINT end it with status 0;
#   - a trace through a symlink is written to its target; a trace that cannot
#     be written (a folder, a full device of the test's own) gives its name,
#     the reason and status 3;
#   - Ctrl+Break stops the game with "*Break*", the window stays until a key, status 1;
#   - every trace event of a windowed run carries "ms";
#   - a DISPLAY with no X server is named as such, with SDL's reason;
#   - the window has its icon; --verbose says how it is drawn; a resized
#     window lays the picture out again; SDL's own
#     renderer shows the same title screen as the program's scaler;
#   - --scale 5 on 1280 x 1024 is clamped with one warning; --integer opens 960 x 800;
#   - the CPU figures of tools/measure_cpu.sh are printed.
# Exit status 0 when all hold; otherwise the first failure is named, with the
# trace and screenshots left in the work folder for a look.
set -uo pipefail

binary=$(realpath "${1:-build/debug/plix3d}")
here=$(cd "$(dirname "$0")" && pwd)

fail() {
    echo "xvfb_e2e: FAIL: $*" >&2
    if [[ -n "${work:-}" ]]; then echo "xvfb_e2e: traces and screenshots kept in $work" >&2; fi
    exit 1
}
note() { echo "xvfb_e2e: $*"; }

if [[ "${2:-}" != --inner ]]; then
    [[ -x "$binary" ]] || fail "no game binary at $binary (build it first)"
    missing=()
    for tool in xvfb-run Xvfb xdotool xprop import convert compare; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    ((${#missing[@]} == 0)) || fail "missing ${missing[*]}: apt-get install xvfb xdotool imagemagick"

    # No display at all, and SDL's invisible driver: a clear line, status 2.
    for driver in "" dummy; do
        err=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER="$driver" "$binary" 2>&1 >/dev/null)
        status=$?
        [[ $status == 2 ]] || fail "without a display (SDL_VIDEODRIVER='$driver') the status is $status, not 2"
        [[ $(printf '%s\n' "$err" | wc -l) == 1 && "$err" == *"no display"* && "$err" == *--headless* ]] ||
            fail "without a display the error is not one line naming the display and --headless: $err"
    done
    note "ok: no display gives one error line and status 2"

    # A display that names no running X server: said so, not asked whether DISPLAY is set.
    for number in 987 986 985; do [[ -e /tmp/.X11-unix/X$number ]] || break; done
    err=$(env -u WAYLAND_DISPLAY DISPLAY=":$number" "$binary" 2>&1 >/dev/null)
    status=$?
    [[ $status == 2 && $(printf '%s\n' "$err" | wc -l) == 1 &&
        "$err" == *"no X server answers at :$number"* && "$err" == *"(SDL: "* &&
        "$err" != *"is DISPLAY"* ]] ||
        fail "DISPLAY=:$number with no server: status $status, error: $err"
    note "ok: a display with no X server is named, with SDL's reason"

    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$here/xvfb_e2e.sh" "$binary" --inner
fi

# ---- inside Xvfb ----
work=$(mktemp -d /tmp/plix3d-e2e.XXXXXX)
export SDL_AUDIODRIVER=dummy
game_pid=
game_window=
game_trace=

cleanup() { [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null; }
trap cleanup EXIT

# start_game NAME OPTIONS...: the game in its window, with a trace. A job
# started in the background ignores SIGINT; the game gets its default back.
start_game() {
    local name=$1
    shift
    game_trace="$work/$name.jsonl"
    env --default-signal=INT "$binary" --trace "$game_trace" "$@" 2>"$work/$name.stderr" &
    game_pid=$!
    game_window=$(timeout 10 xdotool search --sync --all --pid "$game_pid" --name '^PLIX-3D$' | head -1)
    [[ -n "$game_window" ]] || fail "$name: no window titled PLIX-3D appeared"
}

# trace_count REGEX: trace lines matching it so far.
trace_count() { grep -c -E "$1" "$game_trace" 2>/dev/null || true; }

# wait_for_count REGEX N SECONDS WHAT: waits until N lines match.
wait_for_count() {
    local deadline=$((SECONDS + $3))
    while (($(trace_count "$1") < $2)); do
        ((SECONDS < deadline)) || fail "$4 (waited $3 s; trace tail: $(tail -3 "$game_trace" 2>/dev/null))"
        kill -0 "$game_pid" 2>/dev/null || fail "$4: the game ended early ($(cat "$work"/*.stderr))"
        sleep 0.02
    done
}

# Play events after the last round event whose string matches REGEX.
plays_this_round() {
    awk -v pattern="$1" '/"ev":"round"/ { n = 0 } /"ev":"play"/ && $0 ~ pattern { n++ } END { print n + 0 }' \
        "$game_trace"
}

key() { xdotool key --window "$game_window" "$@"; }
# A key that ends the program: its release may find the window gone already.
last_key() { xdotool key --window "$game_window" "$@" 2>/dev/null || true; }

shot() { import -window "$game_window" "$work/$1.png" || fail "no screenshot of the window"; }

# differing_pixels A B [GEOMETRY]: pixels that differ, optionally within a crop.
differing_pixels() {
    local crop=()
    [[ -n "${3:-}" ]] && crop=(-crop "$3" +repage)
    convert "$1" "${crop[@]}" "$work/cmp-a.png" && convert "$2" "${crop[@]}" "$work/cmp-b.png" ||
        fail "cannot crop $1 and $2"
    compare -metric AE "$work/cmp-a.png" "$work/cmp-b.png" null: 2>&1 | awk '{ printf "%d\n", $1 }'
}

# The 640 x 400 window of --scale 2 --integer --aspect square, back to 320 x 200.
to_screen() { convert "$work/$1.png" -sample '320x200!' "$work/$1-screen.png"; }

window_size() { xdotool getwindowgeometry --shell "$game_window" | awk -F= '/WIDTH|HEIGHT/ { printf "%s ", $2 }'; }

# wait_exit SECONDS: the game's exit status.
wait_exit() {
    local deadline=$((SECONDS + $1))
    while kill -0 "$game_pid" 2>/dev/null; do
        ((SECONDS < deadline)) || fail "the game did not end within $1 s"
        sleep 0.05
    done
    wait "$game_pid"
    local status=$?
    game_pid=
    return $status
}

# References from the headless run: the finished title screen (stopped right
# after the countdown's first Play), and the first frame of round 1 at Average.
printf '0 2\n' >"$work/average.keys"
"$binary" --headless --stop-after-plays 1 --screenshot "$work/title-ref.png" ||
    fail "the headless title run failed"
"$binary" --headless --keys "$work/average.keys" --stop-after-plays 3 --screenshot "$work/arena-ref.png" ||
    fail "the headless arena run failed"
# Rows 44 and below stay still while the title bounces above them.
still_rows=320x156+0+44

# ---- The default window: its size, the title screen, Esc in the countdown. ----
start_game default
[[ $(window_size) == "960 720 " ]] || fail "the default window is $(window_size)not 960 x 720"
wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start"
sleep 0.3
shot default-title
convert "$work/default-title.png" -sample '320x200!' "$work/default-title-screen.png"
# Scaled smoothly, so compared with a tolerance for the softened seams.
convert "$work/default-title-screen.png" -crop "$still_rows" +repage "$work/cmp-a.png"
convert "$work/title-ref.png" -crop "$still_rows" +repage "$work/cmp-b.png"
off=$(compare -metric AE -fuzz 25% "$work/cmp-a.png" "$work/cmp-b.png" null: 2>&1 | awk '{ printf "%d", $1 }')
((off < 320 * 156 / 50)) || fail "the default window's title screen differs in $off pixels"
note "ok: the default window is 960 x 720 and shows the title screen ($off pixels off)"
last_key Escape
wait_exit 5 || fail "Esc in the countdown: exit status $?, not 0"
tail -1 "$game_trace" | grep -q '"ev":"end"' || fail "Esc in the countdown: no end event"
note "ok: Esc in the countdown ends the program with status 0"

# ---- The window's icon, --verbose, the other renderer, a window too large, --integer. ----
start_game verbose --verbose
xprop -id "$game_window" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (64 x 64)' ||
    fail "the window has no 64 x 64 icon"
grep -q '^plix3d: window: drawn by ' "$work/verbose.stderr" ||
    fail "--verbose does not say how the window is drawn: $(cat "$work/verbose.stderr")"
note "ok: the window has its icon; --verbose says: $(grep 'window: drawn' "$work/verbose.stderr")"
# Resized wider than 4:3: the picture is laid out again, 933 x 700 between black bars.
wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start (verbose run)"
xdotool windowsize "$game_window" 1000 700
sleep 0.5
[[ $(window_size) == "1000 700 " ]] || fail "the window was not resized to 1000 x 700: $(window_size)"
shot resized
convert "$work/resized.png" -crop 933x700+33+0 +repage -sample '320x200!' -crop "$still_rows" +repage \
    "$work/cmp-a.png"
convert "$work/title-ref.png" -crop "$still_rows" +repage "$work/cmp-b.png"
off=$(compare -metric AE -fuzz 25% "$work/cmp-a.png" "$work/cmp-b.png" null: 2>&1 | awk '{ printf "%d", $1 }')
bars=$(convert "$work/resized.png" -crop 33x700+0+0 +repage -format '%[fx:maxima]' info:)
((off < 320 * 156 / 50)) && [[ $bars == 0 ]] ||
    fail "the resized window's title screen differs in $off pixels (left bar brightest: $bars)"
note "ok: a resized window shows the title screen again at 4:3 ($off pixels off)"
last_key Escape
wait_exit 5 || fail "Esc in the verbose run: exit status $?"

# SDL's own renderer, as on a machine with a GPU: the same picture.
SDL_RENDER_DRIVER=opengl start_game renderer --verbose
grep -q "^plix3d: window: drawn by SDL's opengl renderer" "$work/renderer.stderr" ||
    fail "SDL_RENDER_DRIVER=opengl did not draw through SDL's renderer: $(cat "$work/renderer.stderr")"
wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start (SDL's renderer)"
sleep 0.3
shot renderer-title
convert "$work/renderer-title.png" -sample '320x200!' -crop "$still_rows" +repage "$work/cmp-a.png"
convert "$work/title-ref.png" -crop "$still_rows" +repage "$work/cmp-b.png"
off=$(compare -metric AE -fuzz 25% "$work/cmp-a.png" "$work/cmp-b.png" null: 2>&1 | awk '{ printf "%d", $1 }')
((off < 320 * 156 / 50)) || fail "SDL's renderer shows a title screen that differs in $off pixels"
note "ok: SDL's renderer shows the same title screen ($off pixels off)"
last_key Escape
wait_exit 5 || fail "Esc with SDL's renderer: exit status $?"

# --scale 5 on the 1280 x 1024 display: the largest 4:3 window that fits, one warning.
start_game large --scale 5
[[ $(window_size) == "1280 960 " ]] || fail "--scale 5 on 1280 x 1024 gives $(window_size)"
grep -c 'is larger than the display' "$work/large.stderr" | grep -qx 1 ||
    fail "--scale 5 on 1280 x 1024 gives no single warning: $(cat "$work/large.stderr")"
last_key Escape
wait_exit 5 || fail "Esc in the --scale 5 run: exit status $?"
start_game integer --integer
[[ $(window_size) == "960 800 " ]] || fail "the default --integer window is $(window_size)"
last_key Escape
wait_exit 5 || fail "Esc in the --integer run: exit status $?"
note "ok: --scale 5 is clamped to 1280 x 960 with a warning; --integer opens 960 x 800"

# ---- The quit request a closed window sends (SIGTERM arrives the same way). ----
start_game quit
wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start"
kill -TERM "$game_pid"
wait_exit 5 || fail "a quit request: exit status $?, not 0"
note "ok: a quit request ends the program with status 0"

# ---- SIGINT closes the window too; the trace through a symlink is its target's. ----
ln -s interrupted-target.jsonl "$work/interrupted.jsonl"
start_game interrupted
wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start"
kill -INT "$game_pid"
wait_exit 5 || fail "SIGINT: exit status $?, not 0"
[[ -L "$work/interrupted.jsonl" ]] || fail "the trace replaced its symlink"
grep -q '"ev":"start"' "$work/interrupted-target.jsonl" || fail "the symlink's target holds no trace"
note "ok: SIGINT ends the program with status 0; a symlinked trace is written to its target"

# ---- A trace that cannot be written: named with the reason, status 3. ----
# A folder is refused before the window opens.
mkdir "$work/folder"
timeout 10 "$binary" --trace "$work/folder" 2>"$work/folder.stderr"
status=$?
((status == 3)) || fail "a trace on a folder: exit status $status, not 3"
[[ $(cat "$work/folder.stderr") == "plix3d: cannot write '$work/folder': it is a directory" ]] ||
    fail "a trace on a folder: $(cat "$work/folder.stderr")"
# A full device (a node of the test's own) fails at every write.
if mknod "$work/full" c 1 7 2>/dev/null; then
    "$binary" --trace "$work/full" 2>"$work/full.stderr" &
    game_pid=$!
    game_window=$(timeout 10 xdotool search --sync --all --pid "$game_pid" --name '^PLIX-3D$' | head -1)
    [[ -n "$game_window" ]] || fail "full trace: no window titled PLIX-3D appeared"
    sleep 0.5
    kill -TERM "$game_pid"
    wait_exit 5
    status=$?
    ((status == 3)) || fail "a trace on a full device: exit status $status, not 3"
    # After the warning that the dummy audio driver plays silently.
    [[ $(tail -1 "$work/full.stderr") == "plix3d: cannot write '$work/full': No space left on device" ]] ||
        fail "a trace on a full device: $(cat "$work/full.stderr")"
    [[ -c "$work/full" ]] || fail "the full device was replaced"
    note "ok: a trace that cannot be written is named with the system's reason, status 3"
else
    note "ok: a trace on a folder is refused with status 3 (full device skipped: mknod needs root)"
fi

# ---- A match: title, arena, turns, the end-of-round wait, Esc. ----
start_game match --aspect square --integer --scale 2
[[ $(window_size) == "640 400 " ]] || fail "the --scale 2 square window is $(window_size)"
wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start"
sleep 0.3
shot title
to_screen title
off=$(differing_pixels "$work/title-screen.png" "$work/title-ref.png" "$still_rows")
((off == 0)) || fail "the title screen differs from the headless one in $off pixels"
note "ok: the title screen is the headless run's"

key 2
wait_for_count '"ev":"round"' 1 5 "\"2\" started no round"

# turn_check: Ins, then Del once Ins has been read; true when both cues
# sounded in this round before a crash ended it.
turn_check() {
    local crashes
    crashes=$(trace_count '"ev":"crash"')
    key Insert
    local deadline=$((SECONDS + 5))
    while (($(plays_this_round '"s":"N50N50N50"') == 0)); do
        (($(trace_count '"ev":"crash"') == crashes && SECONDS < deadline)) || return 1
        sleep 0.01
    done
    key Delete
    while (($(plays_this_round '"s":"N62N62N62"') == 0)); do
        (($(trace_count '"ev":"crash"') == crashes && SECONDS < deadline)) || return 1
        sleep 0.01
    done
}

turned=no
turn_check && turned=yes
# The arena, once the first frame has been played.
while (($(plays_this_round '"s":"N[0-9]+"') == 0)); do sleep 0.01; done
shot arena
to_screen arena
off=$(differing_pixels "$work/arena-screen.png" "$work/arena-ref.png")
arena_pixels=$(differing_pixels "$work/title-ref.png" "$work/arena-ref.png")
# The racers have moved on a little since the first frame; the arena has not.
((off < 2500 && arena_pixels > 10000)) ||
    fail "the arena differs from the headless one in $off pixels (title vs arena: $arena_pixels)"
note "ok: \"2\" starts a match whose arena is the headless run's ($off pixels of racer walls differ)"

wait_for_count '"ev":"crash"' 1 60 "round 1 never ended"
sleep 1
(($(trace_count '"ev":"round"') == 1)) || fail "the end-of-round wait did not wait for the space bar"
key space
wait_for_count '"ev":"round"' 2 5 "the space bar did not end the end-of-round wait"
note "ok: the end-of-round wait holds until the space bar"
if [[ $turned == no ]]; then
    note "the racer crashed before its turns were read; once more in this round"
    turn_check && turned=yes
fi
[[ $turned == yes ]] || fail "Ins and Del did not turn the player racer (no turn cues in two rounds)"
note "ok: Ins and Del turn the player racer"

wait_for_count '"ev":"crash"' 2 60 "the second round never ended"
sleep 0.5
last_key Escape
wait_exit 5 || fail "Esc in the end-of-round wait: exit status $?, not 0"
tail -1 "$game_trace" | grep -q '"ev":"end"' || fail "Esc in the end-of-round wait: no end event"
note "ok: Esc in the end-of-round wait ends the program with status 0"
without_ms=$(grep -v -c '"ms":[0-9]' "$game_trace" || true)
((without_ms == 0)) || fail "$without_ms trace events of the windowed run have no \"ms\""
note "ok: every trace event carries \"ms\""

# ---- Ctrl+Break during a round: the *Break* stop, shown until a key. ----
start_game break --aspect square --integer --scale 2
wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start"
key 2
wait_for_count '"ev":"round"' 1 5 "\"2\" started no round"
# A break read by the player's step passes unnoticed; the next frame tone
# queued before a read ends the program. A few presses find that moment.
for attempt in 1 2 3 4 5 6 7 8 9 10; do
    (($(trace_count '"ev":"fatal"') == 0)) || break
    key ctrl+Pause
    sleep 0.3
    (($(trace_count '"ev":"crash"') == 0)) || key space
done
wait_for_count '"ev":"fatal".*Break' 1 2 "Ctrl+Break did not stop the game"
sleep 1
kill -0 "$game_pid" 2>/dev/null || fail "the window closed without a key after the *Break* stop"
shot break
last_key x
wait_exit 5
status=$?
((status == 1)) || fail "after the *Break* stop the exit status is $status, not 1"
grep -q 'Break' "$work/break.stderr" || fail "the *Break* stop wrote nothing to stderr"
note "ok: Ctrl+Break stops the game; the window stays until a key; status 1"

# ---- The CPU cost of the default window, printed for the record (no goal
# is checked here: a shared machine's figures vary). ----
bash "$here/../../../tools/measure_cpu.sh" "$binary" 3 | sed 's/^/xvfb_e2e: /' ||
    fail "tools/measure_cpu.sh could not measure the window"

[[ -n "${PLIX_E2E_KEEP:-}" ]] && note "kept $work" || rm -rf "$work"
note "all checks passed"
