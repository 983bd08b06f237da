#!/usr/bin/env bash
# The real game in a real window: plix3d under Xvfb, keys sent to its window
# with xdotool, screenshots taken with ImageMagick and compared with the
# headless run's screenshots of the same moments.
#
#   bash tests/hosts/desktop/xvfb_e2e.sh [PATH/TO/plix3d]
#
# Needs Debian's xvfb, xdotool, imagemagick, x11-utils and openbox (installs
# nothing itself).
# Checks:
#   - without a display: one error line, exit status 2;
#   - the default window is 960 x 720 and shows the title screen;
#   - the title screen is the headless run's, pixel for pixel;
#   - "2" starts a match whose arena stands where the headless run draws it;
#   - Ins and Del turn the player racer (their cues are played);
#   - the end-of-round wait holds until the space bar, which starts the next round;
#   - Esc in the countdown and in the end-of-round wait ends the program, status 0;
#   - a quit request (what closing the window sends), SIGINT and SIGHUP (a closed
#     terminal) end it with status 0, its trace, screenshot and recording whole;
#   - a trace through a symlink is written to its target; a trace that cannot
#     be written (a folder, a full device of the test's own) gives its name,
#     the reason and status 3;
#   - Ctrl+Break stops the game with "*Break*", the window stays until a key, status 1;
#   - every trace event of a windowed run carries "ms";
#   - the end-of-round wait and the *Break* stop say in the title what to press;
#   - the settings file is read, a bad line named, the command line over it;
#   - F12 saves the headless run's title screen to the pictures folder of
#     user-dirs.dirs (and, with --screenshot-scale, larger); the volume keys
#     note what they did in the title;
#   - the Pause key and a focus lost to another window pause the game (no Play
#     in the trace), which goes on after.
#   - a match recorded in the window replays headless to the same trace
#     (without ticks and milliseconds), the same final screen and status;
#   - the recording in the window's viewer has the same trace and final
#     screen (its scan's) and status; the viewer holds at the end (End), and
#     agrees there; Esc leaves it, without agreement before the end;
#   - a headless recording's long key wait lasts as long in the viewer as
#     its ticks say (its end seen in the timeline), to the same trace; Esc ends that wait;
#   - the window runs that set up a round are in the replay history;
#   - a DISPLAY with no X server is named as such, with SDL's reason;
#   - the window has its icon; --verbose says how it is drawn; a resized
#     window lays the picture out again; SDL's own
#     renderer shows the same title screen as the program's scaler;
#   - --scale 5 on 1280 x 1024 is clamped with one warning; --integer opens 960 x 800;
#   - the window tells the window manager its minimum size, 320 x 240;
#   - under a window manager with title bars (openbox, on a 1600 x 900 display
#     of its own): ten starts leave the window where the player put it; a
#     window closed in full screen comes back in full screen, and Alt+Enter
#     then gives the size and place it had before; after
#     a --scale 10 run the next window shows the whole title screen; a
#     300 x 200 resize stops at the minimum size; a key held down as the
#     window opens (Esc) is no press;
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

# The runs without a display keep no replay history anywhere but here.
outer_data=${XDG_DATA_HOME_OF_E2E:-$(mktemp -d /tmp/plix3d-e2e-data.XXXXXX)}
export XDG_DATA_HOME_OF_E2E=$outer_data XDG_DATA_HOME=$outer_data

if [[ "${2:-}" != --inner && "${2:-}" != --window-manager ]]; then
    [[ -x "$binary" ]] || fail "no game binary at $binary (build it first)"
    missing=()
    for tool in xvfb-run Xvfb xdotool xprop xwininfo openbox import convert compare; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    ((${#missing[@]} == 0)) || fail "missing ${missing[*]}: apt-get install xvfb xdotool imagemagick x11-utils openbox"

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

    # The window under a window manager, on a wide display of its own.
    xvfb-run -a -s "-screen 0 1600x900x24 -nolisten tcp" bash "$here/xvfb_e2e.sh" "$binary" --window-manager ||
        exit 1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$here/xvfb_e2e.sh" "$binary" --inner
fi
mode=$2

# ---- inside Xvfb ----
work=$(mktemp -d /tmp/plix3d-e2e.XXXXXX)
export SDL_AUDIODRIVER=dummy
# The player's settings and the window's remembered place are the test's own.
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
# The replay history of these runs goes to the work folder.
export XDG_DATA_HOME="$work/data"
rm -rf "$outer_data"
game_pid=
game_window=
game_trace=
game_stderr=

wm_pid=
cleanup() {
    [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null
    [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null
}
trap cleanup EXIT

# start_game NAME OPTIONS...: the game in its window (its title "PLIX-3D", or
# with a note after a colon once a fast run has reached a wait; "PLIX-3D
# replay" for the replay viewer), with a trace. A job
# started in the background ignores SIGINT; the game gets its default back.
# Every case opens its window where and as large as its options say: the
# place an earlier case's window was left in is forgotten first, unless
# keep_place=yes before the call says to open where the last one closed. A run that
# may end on its own before its window is found says so with
# may_end_first=yes before the call.
start_game() {
    local name=$1
    shift
    game_trace="$work/$name.jsonl"
    game_stderr="$work/$name.stderr"
    [[ ${keep_place:-} == yes ]] || rm -f "$XDG_STATE_HOME/plix3d/window.ini"
    env --default-signal=INT "$binary" --trace "$game_trace" "$@" 2>"$game_stderr" &
    game_pid=$!
    game_window=
    local waiting_for="$name: no window titled PLIX-3D appeared"
    if [[ ${may_end_first:-} == yes ]]; then
        wait_until 10 window_found_or_ended
    else
        wait_until 10 window_found
    fi
}

# window_found: the game's window is there and shown (its id in
# $game_window). It is shown once it has its size, icon and way of drawing.
window_found() {
    game_window=$(xdotool search --onlyvisible --all --pid "$game_pid" --name '^PLIX-3D( replay)?($|: )' 2>/dev/null | head -1)
    [[ -n "$game_window" ]]
}
window_found_or_ended() { window_found || game_ended; }

# trace_count REGEX: trace lines matching it so far.
trace_count() { grep -c -E "$1" "$game_trace" 2>/dev/null || true; }

# What the last condition looked at, for the message when it never held.
seen=

# last_seen: what the window and the trace showed when a wait gave up.
last_seen() {
    if [[ -n "$seen" ]]; then
        echo "$seen"
    else
        echo "title '$(xdotool getwindowname "$game_window" 2>/dev/null)'; trace tail: $(tail -3 "$game_trace" 2>/dev/null)"
    fi
}

# wait_until SECONDS COMMAND...: runs COMMAND every 0.05 s until it succeeds.
# Fails after SECONDS (whole seconds), or once the game has ended without
# it, naming COMMAND (after $waiting_for, a caller's own words, if set) and
# what was last seen ($seen, when COMMAND sets it).
wait_until() {
    local limit=$1
    shift
    local deadline=$((${EPOCHREALTIME/[.,]/} + limit * 1000000))
    local what="${waiting_for:+$waiting_for: }waited $limit s for $*"
    seen=
    until "$@"; do
        if [[ -n "$game_pid" ]] && ! kill -0 "$game_pid" 2>/dev/null; then
            "$@" && return 0
            fail "$what, but the game ended first ($(cat "$game_stderr" 2>/dev/null))"
        fi
        ((${EPOCHREALTIME/[.,]/} < deadline)) || fail "$what in vain ($(last_seen))"
        sleep 0.05
    done
}

# trace_has REGEX N: N trace lines match so far.
trace_has() { (($(trace_count "$1") >= $2)); }

# title_matches PATTERN: the window's title (left in $title) matches it.
title_matches() {
    title=$(xdotool getwindowname "$game_window" 2>/dev/null)
    seen="title '$title'"
    # shellcheck disable=SC2053 # PATTERN is a glob on purpose
    [[ $title == $1 ]]
}

# wait_for_count REGEX N SECONDS WHAT: waits until N lines match.
wait_for_count() {
    local waiting_for=$4
    wait_until "$3" trace_has "$1" "$2"
}

# A check that nothing happens (a wait that holds, a pause) looks over a
# fixed stretch, as nothing else can show that nothing came; it starts only
# once a positive condition shows the window has taken the events before
# it. Half a second: five of a held window's 100 ms looks at its events,
# and some fifteen frames of a round (a frame tone every 34 ms or so).
still_seconds=0.5

# Play events after the last round event whose string matches REGEX.
plays_this_round() {
    awk -v pattern="$1" '/"ev":"round"/ { n = 0 } /"ev":"play"/ && $0 ~ pattern { n++ } END { print n + 0 }' \
        "$game_trace"
}

key() { xdotool key --window "$game_window" "$@"; }
# A key that ends the program: its release may find the window gone already,
# and is sent again to no window in particular, so that the X server does not
# keep the key down (where it would be a key held as the next window opens).
last_key() {
    xdotool key --window "$game_window" "$@" 2>/dev/null
    xdotool keyup "$@" 2>/dev/null || true
}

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

# title_shown NAME [PICTURE]: a new shot NAME of a smoothly scaled window
# (its picture within the crop PICTURE) whose still rows are the headless
# title screen's, with a tolerance for the softened seams; the pixels off
# are left in $off.
title_shown() {
    shot "$1"
    local picture=()
    [[ -n "${2:-}" ]] && picture=(-crop "$2" +repage)
    convert "$work/$1.png" "${picture[@]}" -sample '320x200!' "$work/$1-screen.png"
    convert "$work/$1-screen.png" -crop "$still_rows" +repage "$work/cmp-a.png"
    convert "$work/title-ref.png" -crop "$still_rows" +repage "$work/cmp-b.png"
    off=$(compare -metric AE -fuzz 25% "$work/cmp-a.png" "$work/cmp-b.png" null: 2>&1 | awk '{ printf "%d", $1 }')
    seen="the title screen differs in $off pixels"
    ((off < 320 * 156 / 50))
}

window_size() { xdotool getwindowgeometry --shell "$game_window" | awk -F= '/WIDTH|HEIGHT/ { printf "%s ", $2 }'; }

# window_is WIDTH HEIGHT: the window has that size.
window_is() {
    seen="the window is $(window_size)"
    [[ $(window_size) == "$1 $2 " ]]
}

game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }

# wait_exit SECONDS: the game's exit status.
wait_exit() {
    local waiting_for="the game did not end within $1 s"
    wait_until "$1" game_ended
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

# window_place: where the game's window stands as the window state keeps
# it: "X Y WIDTH HEIGHT", its frame's top-left corner (the window manager's
# frame, none without one) and the size of its drawable area.
window_place() {
    local x y width height extents left=0 top=0
    read -r x y width height < <(xwininfo -id "$game_window" 2>/dev/null | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')
    # left, right, top, bottom
    extents=$(xprop -id "$game_window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
    [[ -n $extents ]] && IFS=', ' read -r left _ top _ <<<"$extents"
    echo "$((x - left)) $((y - top)) $width $height"
}

# place_is X Y WIDTH HEIGHT: the window stands there.
place_is() {
    seen="the window stands at $(window_place)"
    [[ $(window_place) == "$*" ]]
}

# The state file's fields, on one line.
state_fields() { grep -v '^#' "$XDG_STATE_HOME/plix3d/window.ini" 2>/dev/null | tr -d ' ' | tr '\n' ' '; }

# fullscreen_round_trip SCREEN_WIDTH SCREEN_HEIGHT: a 700 x 500 window at
# 101,120 put in full screen and closed comes back in full screen, and
# Alt+Enter gives it its size and place again. Full screen needs a window
# manager: without one SDL's request for it goes unanswered.
fullscreen_round_trip() {
    start_game fullscreen-first
    xdotool windowsize "$game_window" 700 500
    xdotool windowmove "$game_window" 101 120
    waiting_for="the window put at 101,120" wait_until 5 place_is 101 120 700 500
    key alt+Return
    waiting_for="Alt+Enter's full screen" wait_until 5 window_is "$1" "$2"
    kill -TERM "$game_pid"
    wait_exit 5 || fail "closed in full screen: exit status $?, not 0"
    [[ $(state_fields) == "x=101 y=120 width=700 height=500 fullscreen=yes menu_seen=no " ]] ||
        fail "the window state of a window closed in full screen: $(state_fields)"
    keep_place=yes start_game fullscreen-again
    waiting_for="the full screen it closed in" wait_until 5 window_is "$1" "$2"
    key alt+Return
    waiting_for="Alt+Enter out of the full screen it came back in" wait_until 5 place_is 101 120 700 500
    last_key Escape
    wait_exit 5 || fail "Esc after full screen: exit status $?, not 0"
}

if [[ $mode == --window-manager ]]; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    waiting_for="openbox did not start" wait_until 10 wm_running

    # The window manager keeps the window at its minimum size.
    start_game smallest
    xdotool windowsize "$game_window" 300 200
    waiting_for="the 300 x 200 resize" wait_until 5 window_is 320 240
    last_key Escape
    wait_exit 5 || fail "Esc after the resize: exit status $?, not 0"
    note "window manager: ok: a 300 x 200 resize stops at the minimum size, 320 x 240"

    # Put at 101,120 (its frame's corner) as 700 x 500, the window opens
    # there at each of ten starts.
    start_game placed
    xdotool windowsize "$game_window" 700 500
    xdotool windowmove "$game_window" 101 120
    waiting_for="the window put at 101,120" wait_until 5 place_is 101 120 700 500
    kill -TERM "$game_pid"
    wait_exit 5 || fail "the placed window: exit status $?, not 0"
    for start in 1 2 3 4 5 6 7 8 9 10; do
        keep_place=yes start_game "placed-$start"
        waiting_for="start $start of 10" wait_until 5 place_is 101 120 700 500
        kill -TERM "$game_pid"
        wait_exit 5 || fail "start $start of the placed window: exit status $?, not 0"
    done
    note "window manager: ok: ten starts leave the window at 101,120, 700 x 500"

    fullscreen_round_trip 1600 900
    note "window manager: ok: closed in full screen, back in full screen; Alt+Enter gives 700 x 500 at 101,120"

    # A window as tall as the display, title bar and all, inside it; the
    # next start shows the whole title screen.
    start_game scale-10 --scale 10
    wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start (--scale 10)"
    # frame_inside: the window's frame lies within the 1600 x 900 display.
    frame_inside() {
        local x y width height bottom
        read -r x y width height < <(window_place)
        bottom=$(xprop -id "$game_window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | awk -F', ' '{ print $3 + $4 }')
        seen="the window stands at $x $y $width $height with a frame $bottom high"
        ((x >= 0 && y >= 0 && y + height + bottom <= 900))
    }
    waiting_for="the --scale 10 window's frame inside the display" wait_until 5 frame_inside
    kill -TERM "$game_pid"
    wait_exit 5 || fail "the --scale 10 run: exit status $?, not 0"
    keep_place=yes start_game after-scale-10
    wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start (after --scale 10)"
    waiting_for="the window after a --scale 10 run" wait_until 5 frame_inside
    waiting_for="the whole title screen after a --scale 10 run" wait_until 5 title_shown after-scale-10
    last_key Escape
    wait_exit 5 || fail "Esc after the --scale 10 run: exit status $?, not 0"
    note "window manager: ok: a --scale 10 window stays inside the display; the next shows the whole title screen"

    # Esc held down from before the window opened: no press, however long
    # it repeats; once up, Esc pressed in the window ends the game.
    xdotool keydown Escape
    held_since=${EPOCHREALTIME/[.,]/}
    start_game held-esc
    # held_a_second: the game plays on a second after Esc went down, long
    # enough for the held key to repeat into the window.
    held_a_second() { ((${EPOCHREALTIME/[.,]/} - held_since >= 1000000)) && trace_has '"ev":"play"' 1; }
    waiting_for="the game with Esc held" wait_until 5 held_a_second
    xdotool keyup Escape
    kill -0 "$game_pid" 2>/dev/null || fail "a held Esc ended the game: $(tail -1 "$game_trace")"
    last_key Escape
    wait_exit 5 || fail "Esc pressed after the held one: exit status $?, not 0"
    note "window manager: ok: a key held down as the window opens is no press"

    kill "$wm_pid"
    wm_pid=
    [[ -n "${PLIX_E2E_KEEP:-}" ]] && note "kept $work" || rm -rf "$work"
    note "window manager: all checks passed"
    exit 0
fi

# ---- The default window: its size, the title screen, Esc in the countdown. ----
start_game default
[[ $(window_size) == "960 720 " ]] || fail "the default window is $(window_size)not 960 x 720"
wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start"
# The picture is presented a little after the game has drawn it: looked at until it is there.
waiting_for="the default window's title screen" wait_until 5 title_shown default-title
note "ok: the default window is 960 x 720 and shows the title screen ($off pixels off)"
last_key Escape
wait_exit 5 || fail "Esc in the countdown: exit status $?, not 0"
tail -1 "$game_trace" | grep -q '"ev":"end"' || fail "Esc in the countdown: no end event"
note "ok: Esc in the countdown ends the program with status 0"

# ---- The window's icon, --verbose, the other renderer, a window too large, --integer. ----
start_game verbose --verbose
xprop -id "$game_window" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (64 x 64)' ||
    fail "the window has no 64 x 64 icon"
xprop -id "$game_window" WM_NORMAL_HINTS 2>/dev/null | grep -q 'minimum size: 320 by 240' ||
    fail "the window manager is not told the minimum size: $(xprop -id "$game_window" WM_NORMAL_HINTS)"
# said REGEX: the game's stderr has a line matching it.
said() {
    seen="stderr: $(cat "$game_stderr")"
    grep -q -- "$1" "$game_stderr"
}
waiting_for="--verbose does not say how the window is drawn" wait_until 5 said '^plix3d: window: drawn by '
note "ok: the window has its icon and its minimum size; --verbose says: $(grep 'window: drawn' "$work/verbose.stderr")"
# Resized wider than 4:3: the picture is laid out again, 933 x 700 between black bars.
wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start (verbose run)"
xdotool windowsize "$game_window" 1000 700
waiting_for="the window was not resized to 1000 x 700" wait_until 5 window_is 1000 700
# resized_title_shown: the picture laid out again, between black bars.
resized_title_shown() {
    title_shown resized 933x700+33+0
    local shown=$?
    bars=$(convert "$work/resized.png" -crop 33x700+0+0 +repage -format '%[fx:maxima]' info:)
    seen="the title screen differs in $off pixels (left bar brightest: $bars)"
    ((shown == 0)) && [[ $bars == 0 ]]
}
waiting_for="the resized window's title screen" wait_until 5 resized_title_shown
note "ok: a resized window shows the title screen again at 4:3 ($off pixels off)"
last_key Escape
wait_exit 5 || fail "Esc in the verbose run: exit status $?"

# SDL's own renderer, as on a machine with a GPU: the same picture.
SDL_RENDER_DRIVER=opengl start_game renderer --verbose
waiting_for="--verbose does not say how the window is drawn" wait_until 5 said '^plix3d: window: drawn by '
grep -q "^plix3d: window: drawn by SDL's opengl renderer" "$work/renderer.stderr" ||
    fail "SDL_RENDER_DRIVER=opengl did not draw through SDL's renderer: $(cat "$work/renderer.stderr")"
wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start (SDL's renderer)"
waiting_for="SDL's renderer's title screen" wait_until 5 title_shown renderer-title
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

# ---- SIGINT and SIGHUP (a closed terminal) close the window too, its
# outputs whole; the trace through a symlink is its target's. ----
for signal in INT HUP; do
    ln -s "signalled-$signal-target.jsonl" "$work/signalled-$signal.jsonl"
    start_game "signalled-$signal" --screenshot "$work/signalled-$signal.png" \
        --record "$work/signalled-$signal.replay"
    wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start (SIG$signal)"
    kill "-$signal" "$game_pid"
    wait_exit 5 || fail "SIG$signal: exit status $?, not 0"
    [[ -L "$work/signalled-$signal.jsonl" ]] || fail "SIG$signal: the trace replaced its symlink"
    # A run stopped from outside has no end event: its last line is whole.
    [[ $(tail -c 1 "$work/signalled-$signal-target.jsonl" | od -An -c) == *'\n'* ]] &&
        tail -1 "$work/signalled-$signal-target.jsonl" | grep -q '^{"ev":.*}$' ||
        fail "SIG$signal: the trace is cut: $(tail -1 "$work/signalled-$signal-target.jsonl")"
    [[ $(identify -format '%w %h' "$work/signalled-$signal.png" 2>/dev/null) == "320 200" ]] ||
        fail "SIG$signal: no 320 x 200 screenshot"
    grep -q '^end ' "$work/signalled-$signal.replay" || fail "SIG$signal: the recording has no end line"
done
note "ok: SIGINT and SIGHUP end the program with status 0, trace, screenshot and recording whole; a symlinked trace is written to its target"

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
    game_stderr="$work/full.stderr"
    "$binary" --trace "$work/full" 2>"$game_stderr" &
    game_pid=$!
    waiting_for="full trace: no window titled PLIX-3D appeared" wait_until 10 window_found
    # No trace to read: the title screen in the window says the game has come as far.
    waiting_for="full trace: the title screen" wait_until 10 title_shown full-title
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
# match_title_shown: a new shot whose still rows are the headless title screen's.
match_title_shown() {
    shot title
    to_screen title
    off=$(differing_pixels "$work/title-screen.png" "$work/title-ref.png" "$still_rows")
    seen="the title screen differs from the headless one in $off pixels"
    ((off == 0))
}
wait_until 5 match_title_shown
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
frame_played() { (($(plays_this_round '"s":"N[0-9]+"') > 0)); }
wait_until 5 frame_played
shot arena
to_screen arena
off=$(differing_pixels "$work/arena-screen.png" "$work/arena-ref.png")
arena_pixels=$(differing_pixels "$work/title-ref.png" "$work/arena-ref.png")
# The racers have moved on a little since the first frame; the arena has not.
((off < 2500 && arena_pixels > 10000)) ||
    fail "the arena differs from the headless one in $off pixels (title vs arena: $arena_pixels)"
note "ok: \"2\" starts a match whose arena is the headless run's ($off pixels of racer walls differ)"

wait_for_count '"ev":"crash"' 1 60 "round 1 never ended"
wait_status="PLIX-3D: press Space to continue, Esc to end"
waiting_for="the end-of-round wait's title" wait_until 5 title_matches "$wait_status"
# Fixed, as nothing shows that nothing came (see still_seconds): the wait still holds.
sleep "$still_seconds"
(($(trace_count '"ev":"round"') == 1)) || fail "the end-of-round wait did not wait for the space bar"
title=$(xdotool getwindowname "$game_window")
[[ $title == "$wait_status" ]] ||
    fail "the end-of-round wait's title is '$title'"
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
waiting_for="the second end-of-round wait's title" wait_until 5 title_matches "$wait_status"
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
# between_rounds: the round has ended and the game waits for the space bar.
between_rounds() {
    (($(trace_count '"ev":"crash"') >= $(trace_count '"ev":"round"'))) && title_matches "$wait_status"
}
# break_settled PLAYS: the press has stopped the game, or the game has gone
# on three frames since PLAYS, or waits between rounds (where a read takes it).
break_settled() {
    (($(trace_count '"ev":"fatal"') > 0 || $(trace_count '"ev":"play"') >= $1 + 3)) || between_rounds
}
for attempt in 1 2 3 4 5 6 7 8 9 10; do
    (($(trace_count '"ev":"fatal"') == 0)) || break
    plays=$(trace_count '"ev":"play"')
    key ctrl+Pause
    wait_until 5 break_settled "$plays"
    # Any key would close the *Break* stop.
    (($(trace_count '"ev":"fatal"') == 0)) || break
    (($(trace_count '"ev":"crash"') == 0)) && continue
    rounds=$(trace_count '"ev":"round"')
    ended=no
    between_rounds && ended=yes
    key space
    # The next press is meant for the next round.
    [[ $ended == no ]] ||
        wait_for_count '"ev":"round"' $((rounds + 1)) 5 "the space bar started no round after the break"
done
wait_for_count '"ev":"fatal".*Break' 1 2 "Ctrl+Break did not stop the game"
stopped_status="PLIX-3D: press any key to close"
waiting_for="the *Break* stop's title" wait_until 5 title_matches "$stopped_status"
# Fixed, as nothing shows that nothing came (see still_seconds): the window stays without a key.
sleep "$still_seconds"
kill -0 "$game_pid" 2>/dev/null || fail "the window closed without a key after the *Break* stop"
title=$(xdotool getwindowname "$game_window")
[[ $title == "$stopped_status" ]] || fail "after the *Break* stop the title is '$title'"
shot break
last_key x
wait_exit 5
status=$?
((status == 1)) || fail "after the *Break* stop the exit status is $status, not 1"
grep -q 'Break' "$work/break.stderr" || fail "the *Break* stop wrote nothing to stderr"
note "ok: Ctrl+Break stops the game; the window stays until a key; status 1"

# ---- The settings file: read at the start, the command line over it. ----
mkdir -p "$XDG_CONFIG_HOME/plix3d"
printf '# the test'"'"'s settings\nscale = 2\naspect = square\ninteger = yes\nbogus = 1\nvolume = 0\n' \
    >"$XDG_CONFIG_HOME/plix3d/plix3d.ini"
start_game settings
[[ $(window_size) == "640 400 " ]] || fail "the settings file's window is $(window_size)not 640 x 400"
last_key Escape
wait_exit 5 || fail "Esc with a settings file: exit status $?, not 0"
[[ $(grep -c . "$work/settings.stderr") -ge 1 ]] &&
    grep -qx "plix3d: '$XDG_CONFIG_HOME/plix3d/plix3d.ini':5: 'bogus' is not a setting (see plix3d --help)" \
        "$work/settings.stderr" || fail "the bad setting's warning: $(cat "$work/settings.stderr")"
start_game settings-overridden --scale 3
[[ $(window_size) == "960 600 " ]] || fail "--scale 3 over the file's scale gives $(window_size)"
last_key Escape
wait_exit 5 || fail "Esc with a settings file: exit status $?, not 0"
# A headless run is its command line's alone: it never reads the file.
"$binary" --headless --stop-after-plays 1 --screenshot "$work/headless-settings.png" \
    2>"$work/headless-settings.stderr" || fail "a headless run with a settings file failed"
[[ ! -s "$work/headless-settings.stderr" ]] ||
    fail "a headless run read the settings file: $(cat "$work/headless-settings.stderr")"
cmp -s "$work/headless-settings.png" "$work/title-ref.png" ||
    fail "a headless run's screen changed with a settings file"
note "ok: the settings file is read, a bad line is named, the command line overrides it; headless runs never read it"
rm "$XDG_CONFIG_HOME/plix3d/plix3d.ini"

# ---- F12: the screen as the headless run saves it, in the pictures folder. ----
printf 'XDG_PICTURES_DIR="$HOME/Bilder"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
mkdir -p "$work/home"
HOME="$work/home" start_game screenshot --screenshot-scale 2
wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start"
# F12 saves what the window shows: once it shows the title screen.
waiting_for="the title screen before F12" wait_until 5 title_shown before-f12
key F12
waiting_for="F12's title note" wait_until 5 title_matches "PLIX-3D: screenshot saved: plix3d-*.png"
# The volume keys say what they did in the title too.
key ctrl+minus
waiting_for="Ctrl+Minus's title note" wait_until 5 title_matches "PLIX-3D: volume 90 %"
key ctrl+m
waiting_for="Ctrl+M's title note" wait_until 5 title_matches "PLIX-3D: sound off*"
last_key Escape
wait_exit 5 || fail "Esc after F12: exit status $?, not 0"
shots=()
for shot_file in "$work/home/Bilder/plix3d/"plix3d-*.png; do
    [[ $shot_file == *-x2.png ]] || shots+=("$shot_file")
done
[[ ${#shots[@]} == 1 && -f ${shots[0]} ]] || fail "F12 saved no one screenshot in the pictures folder"
[[ -f ${shots[0]%.png}-x2.png ]] || fail "F12 saved no image twice as large"
[[ $(identify -format '%w %h %[colorspace] %[type]' "${shots[0]}") == "320 200 sRGB Palette"* ]] ||
    fail "the screenshot is not a 320 x 200 palette image: $(identify "${shots[0]}")"
[[ $(identify -format '%w %h' "${shots[0]%.png}-x2.png") == "640 400" ]] ||
    fail "the larger screenshot is not 640 x 400"
off=$(differing_pixels "${shots[0]}" "$work/title-ref.png" "$still_rows")
((off == 0)) || fail "F12's title screen differs from the headless one in $off pixels"
note "ok: F12 saves the headless run's screen (and twice as large) to the pictures folder; the volume keys say what they did"

# ---- Pause: the Pause key, then the focus lost to another window. ----
# A pause shows in the title before the game stops, and nothing plays after that.
# plays_while_still: Play events over the fixed stretch of a check that
# nothing happens (see still_seconds).
plays_while_still() {
    local before
    before=$(trace_count '"ev":"play"')
    sleep "$still_seconds"
    echo $(($(trace_count '"ev":"play"') - before))
}
# wait_for_play WHAT: a Play after those so far.
wait_for_play() {
    local waiting_for=$1
    wait_until 5 trace_has '"ev":"play"' $(($(trace_count '"ev":"play"') + 1))
}
start_game other --volume 0
other_pid=$game_pid
other_window=$game_window
start_game pause --volume 0
xdotool windowfocus --sync "$game_window"
key 2
wait_for_count '"ev":"round"' 1 5 "\"2\" started no round"
key Pause
waiting_for="the Pause key's title" wait_until 5 title_matches "PLIX-3D: Paused*"
played=$(plays_while_still)
((played == 0)) || fail "$played Plays while paused by the Pause key"
key Pause
# The pause's title note is gone before the game plays again.
wait_for_play "no Play after the Pause key again"
xdotool windowfocus --sync "$other_window"
waiting_for="the title after the focus loss" wait_until 5 title_matches "PLIX-3D: Paused*"
played=$(plays_while_still)
((played == 0)) || fail "$played Plays while the window had lost the focus"
title=$(xdotool getwindowname "$game_window")
[[ $title == "PLIX-3D: Paused"* ]] || fail "the title after the focus loss is '$title'"
xdotool windowfocus --sync "$game_window"
wait_for_play "no Play once the focus came back"
kill -TERM "$game_pid"
wait_exit 5 || fail "a quit request after a pause: exit status $?, not 0"
game_pid=$other_pid
kill -TERM "$game_pid"
wait_exit 5 || fail "the other window: exit status $?, not 0"
note "ok: the Pause key and a lost focus pause the game (no Play), which goes on after"

# ---- A recorded match replays headless to the same game. ----
# Turns, wall keys and a Ctrl+Break (a break read by the player's step
# passes unnoticed, one before a frame tone ends the program: either way the
# recording says which call took it), then Esc in the end-of-round wait or
# the *Break* stop. The recording replays headless to the window's trace
# (without its "tick" and "ms"), the window's final screen and status 0.
start_game recorded --record "$work/recorded.replay" --screenshot "$work/recorded-end.png"
wait_for_count '"ev":"play"' 1 10 "the attract countdown did not start"
key 2
wait_for_count '"ev":"round"' 1 5 "\"2\" started no round"
# Each key once the game has gone on two frames since the one before, so
# that they are read in different steps.
round_went_on() {
    (($(trace_count '"ev":"crash"|"ev":"fatal"') > 0 || $(trace_count '"ev":"play"') >= $1 + 2))
}
for k in Insert F10 Delete F9 Insert ctrl+Pause Delete Insert; do
    (($(trace_count '"ev":"crash"|"ev":"fatal"') == 0)) || break
    plays=$(trace_count '"ev":"play"')
    key "$k"
    wait_until 5 round_went_on "$plays"
done
wait_for_count '"ev":"crash"|"ev":"fatal"' 1 60 "the recorded round never ended"
# Esc in the end-of-round wait or the *Break* stop (which drops keys sent before it).
in_a_wait() { title_matches "$wait_status" || title_matches "$stopped_status"; }
waiting_for="the recorded round's end-of-round wait or *Break* stop" wait_until 5 in_a_wait
last_key Escape
wait_exit 10
window_status=$?
((window_status == 0 || window_status == 1)) || fail "the recorded match: exit status $window_status"
grep -q '^end ' "$work/recorded.replay" || fail "the recording has no end line"
grep -q '^break ' "$work/recorded.replay" || fail "the recording holds no break"
"$binary" --headless --replay "$work/recorded.replay" --trace "$work/replayed.jsonl" \
    --screenshot "$work/replayed-end.png" 2>"$work/replayed.stderr"
replay_status=$?
((replay_status == window_status)) ||
    fail "the headless replay: exit status $replay_status, not $window_status ($(cat "$work/replayed.stderr"))"
strip() { sed -E 's/,"tick":[0-9]+//; s/,"ms":[0-9]+//' "$1"; }
cmp -s <(strip "$work/recorded.jsonl") <(strip "$work/replayed.jsonl") ||
    fail "the replay's trace is not the window's: $(diff <(strip "$work/recorded.jsonl") <(strip "$work/replayed.jsonl") | head -4)"
cmp -s "$work/recorded-end.png" "$work/replayed-end.png" ||
    fail "the replay's final screen is not the window's"
note "ok: a recorded match replays headless to the window's trace and final screen"

# The same recording in the window's viewer: its trace and screenshot are
# those of the viewer's scan (the recording run headless to its end), so
# they are the recorded window's; End goes to the end, where the viewer
# holds until Esc, and the exit status and the agreement are the recording's.
start_game window-replay --replay "$work/recorded.replay" --speed 1000 --screenshot "$work/window-replay-end.png"
waiting_for="the viewer's title" wait_until 5 title_matches "PLIX-3D replay?(: F1: menu)"
key End
# Fixed, as nothing shows that nothing came (see still_seconds): the viewer holds at the end.
sleep "$still_seconds"
kill -0 "$game_pid" 2>/dev/null || fail "the window replay closed at its end"
last_key Escape
wait_exit 10
status=$?
((status == window_status)) || fail "the window replay: exit status $status ($(cat "$work/window-replay.stderr"))"
cmp -s <(strip "$work/recorded.jsonl") <(strip "$work/window-replay.jsonl") ||
    fail "the window replay's trace is not the recorded window's"
cmp -s "$work/recorded-end.png" "$work/window-replay-end.png" ||
    fail "the window replay's final screen is not the recorded window's"
grep -q 'agreed with the recording' "$work/window-replay.stderr" ||
    fail "the window replay reached its end without agreeing: $(cat "$work/window-replay.stderr")"
start_game window-replay-esc --replay "$work/recorded.replay"
waiting_for="the viewer's title" wait_until 5 title_matches "PLIX-3D replay?(: F1: menu)"
last_key Escape
wait_exit 5 || fail "Esc in a window replay: exit status $?, not 0"
grep -q 'Esc ended the replay' "$work/window-replay-esc.stderr" ||
    fail "Esc in a window replay: $(cat "$work/window-replay-esc.stderr")"
grep -q 'agreed with the recording' "$work/window-replay-esc.stderr" &&
    fail "a window replay left early claims agreement: $(cat "$work/window-replay-esc.stderr")"
note "ok: the recording in the window's viewer: the same trace and final screen; it holds at its end; Esc leaves"

# A headless recording whose end-of-round wait read its key at tick 4000
# (about 6.9 s), in a single read: in the viewer at 1x its wait lasts until
# that tick (the round itself takes about 2 s). The viewer's end is seen in
# its timeline, which at the end shows as it does after End: the band End
# shows in one run is watched for in the next, from its start.
printf '@1 2\n4000 Esc\n' >"$work/late.keys"
"$binary" --headless --pacing queue --keys "$work/late.keys" --record "$work/late.replay" \
    --trace "$work/late.jsonl" 2>"$work/late.stderr" || fail "the late-key recording: $(cat "$work/late.stderr")"
# The band: the bottom 60 rows of the default 960 x 720 window.
band() { import -window "$game_window" -gravity south -crop 960x60+0+0 +repage "$work/$1.png" 2>/dev/null; }
start_game late-replay-end --replay "$work/late.replay"
key End
sleep 1
band late-end-band || fail "no screenshot of the viewer's timeline"
last_key Escape
wait_exit 5 || fail "Esc after End in the late-key replay: exit status $?"
start_game late-replay --replay "$work/late.replay"
started=${EPOCHREALTIME/[.,]/}
at_the_end() {
    band late-band && [[ $(compare -metric AE "$work/late-band.png" "$work/late-end-band.png" null: 2>&1) == 0 ]]
}
waiting_for="the late-key replay's end in its timeline" wait_until 30 at_the_end
replayed_ms=$(((${EPOCHREALTIME/[.,]/} - started) / 1000))
last_key Escape
wait_exit 5 || fail "the late-key window replay: exit status $? ($(cat "$work/late-replay.stderr"))"
cmp -s <(strip "$work/late.jsonl") <(strip "$work/late-replay.jsonl") ||
    fail "the late-key window replay's trace is not the headless one: $(diff <(strip "$work/late.jsonl") <(strip "$work/late-replay.jsonl") | head -4)"
recorded_ms=$(awk '$1 == "end" { printf "%d", $NF * 2048000 / 1193182 }' "$work/late.replay")
[[ -n "$recorded_ms" ]] && ((replayed_ms * 10 >= recorded_ms * 8)) ||
    fail "the late-key window replay took ${replayed_ms:-?} ms, not at least 80 % of the recorded ${recorded_ms:-?} ms"
start_game late-replay-esc --replay "$work/late.replay"
sleep 1
last_key Escape
wait_exit 3 || fail "Esc in a replay's wait for its recorded tick: exit status $?, not 0"
grep -q 'Esc ended the replay' "$work/late-replay-esc.stderr" ||
    fail "Esc in a replay's wait for its recorded tick: $(cat "$work/late-replay-esc.stderr")"
note "ok: a headless recording's long key wait lasts its recorded ticks in the viewer ($replayed_ms of $recorded_ms ms); Esc ends it"

# ---- Without --record, the runs that played are in the replay history
# (tests/cli/files_e2e.sh checks what it keeps and prunes). ----
history="$work/data/plix3d/replays"
kept=$(ls "$history"/*.replay 2>/dev/null | wc -l)
((kept >= 1)) || fail "the window runs left no recording in the replay history"
for f in "$history"/*.replay; do
    [[ $(head -1 "$f") == "plix3d-replay 1" ]] || fail "$f in the replay history is no recording"
    grep -q '^round ' "$f" || fail "$f in the replay history set up no round"
done
note "ok: the $kept window runs that played are in the replay history"

# ---- The CPU cost of the default window, printed for the record (no goal
# is checked here: a shared machine's figures vary). ----
bash "$here/../../../tools/measure_cpu.sh" "$binary" 3 | sed 's/^/xvfb_e2e: /' ||
    fail "tools/measure_cpu.sh could not measure the window"

[[ -n "${PLIX_E2E_KEEP:-}" ]] && note "kept $work" || rm -rf "$work"
note "all checks passed"
