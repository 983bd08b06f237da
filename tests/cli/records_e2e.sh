#!/usr/bin/env bash
# The records and the window's state file around real window runs: plix3d
# under Xvfb, a level chosen with xdotool, the window closed with SIGTERM
# (as a closed window ends the run). Every file is in a scratch folder of the
# test's own.
#
#   bash tests/cli/records_e2e.sh PATH/TO/plix3d
#
# Checks:
#   - a game from the title's level choice to the window's closing is one game
#     of that starting level in records.ini; a second run adds to it;
#   - the demo the game plays by itself adds nothing;
#   - a damaged records file is set aside as records.ini.damaged with one
#     warning, and the records start again from this run's game;
#   - the window state file says menu_seen = no until the menu is opened, and
#     one from before the menu (without the line) still reads, unwarned.
# Exit status 77 (skipped) without Xvfb or xdotool.
set -uo pipefail

binary=$(realpath "${1:?usage: records_e2e.sh PATH/TO/plix3d}")

if [[ "${2:-}" != --inner ]]; then
    for tool in xvfb-run Xvfb xdotool; do
        if ! command -v "$tool" >/dev/null; then
            echo "records_e2e: skipped: no $tool (bash tools/install-deps.sh --tests)"
            exit 77
        fi
    done
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$binary" --inner
fi

work=$(mktemp -d /tmp/plix3d-records.XXXXXX)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
records=$XDG_STATE_HOME/plix3d/records.ini
state=$XDG_STATE_HOME/plix3d/window.ini
failures=0

fail() {
    echo "records_e2e: FAIL: $*" >&2
    failures=$((failures + 1))
}
note() { echo "records_e2e: $*"; }

# run NAME KEY OPTIONS...: a window run with a trace; once its title is on,
# KEY (none when empty) is pressed in its window; once a round is set up, the
# window is closed with SIGTERM. Its status in $status, its stderr (without
# the dummy sound driver's note) in $err.
run() {
    local name=$1 key=$2
    shift 2
    local trace="$work/$name.jsonl"
    "$binary" --no-replay-history --trace "$trace" "$@" 2>"$work/$name.err" &
    local pid=$! window=
    for _ in $(seq 200); do
        window=$(xdotool search --onlyvisible --pid "$pid" --name '^PLIX-3D' 2>/dev/null | head -1)
        [[ -n "$window" ]] && grep -q '"ev":"start"' "$trace" 2>/dev/null && break
        sleep 0.05
    done
    [[ -n "$window" ]] || fail "$name: no window"
    [[ -n "$key" && -n "$window" ]] && xdotool key --window "$window" "$key"
    for _ in $(seq 1200); do
        grep -q '"ev":"round"' "$trace" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    grep -q '"ev":"round"' "$trace" 2>/dev/null || fail "$name: no round was set up"
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    err=$(grep -v "keeps no real time" "$work/$name.err")
}

# has FILE LINE: FILE holds the whole line LINE.
has() { grep -qx -- "$2" "$1" 2>/dev/null || fail "$(basename "$1") has no line '$2': $(cat "$1" 2>/dev/null)"; }

run beginners 1
[[ $status == 0 && -z "$err" ]] || fail "a Beginners game: status $status, stderr '$err'"
has "$records" "beginners_games = 1"
has "$records" "beginners_best_level = 1"
has "$records" "beginners_best_round = 1"
grep -q '^average_\|^suicidal_' "$records" && fail "a Beginners game made other levels' records: $(cat "$records")"
has "$state" "menu_seen = no"

run suicidal 3
has "$records" "beginners_games = 1"
has "$records" "suicidal_games = 1"
has "$records" "suicidal_best_level = 3"

kept=$(cat "$records")
run demo "" --speed 1000
[[ $status == 0 && -z "$err" ]] || fail "the demo: status $status, stderr '$err'"
[[ $(cat "$records") == "$kept" ]] || fail "the demo changed the records: $(cat "$records")"
((failures == 0)) && note "ok: each game counts into its starting level's records; the demo never"

printf 'beginners_games = many\n' >"$records"
run damaged 2
[[ $status == 0 ]] || fail "with damaged records: status $status"
[[ "$err" == "plix3d: the records '$records' are damaged (line 1: is not a count from 0 to 999999999): they are set aside as '$records.damaged' and the records start again" ]] ||
    fail "with damaged records, stderr is '$err'"
[[ $(cat "$records.damaged") == "beginners_games = many" ]] || fail "the damaged records were not kept aside"
has "$records" "average_games = 1"
grep -q '^beginners_' "$records" && fail "the damaged records were counted in: $(cat "$records")"
((failures == 0)) && note "ok: damaged records are set aside with one warning"

# A state file from before the menu.
printf 'x = 10\ny = 10\nwidth = 640\nheight = 480\nfullscreen = no\n' >"$state"
run old-state 1
[[ $status == 0 && -z "$err" ]] || fail "an old state file: status $status, stderr '$err'"
grep -q '^menu_seen = yes' "$state" && fail "an old state file came back with the menu seen"
((failures == 0)) && note "ok: the window state file keeps menu_seen, an old one still reads"

if ((failures > 0)); then
    echo "records_e2e: $failures check(s) failed" >&2
    exit 1
fi
note "all checks passed"
