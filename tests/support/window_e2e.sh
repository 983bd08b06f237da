# The start every check of the window under Xvfb shares, sourced by it:
#
#   e2e_name=menu_e2e                  # the check's name, in its lines
#   e2e_tools=(xdotool import)         # what it needs besides xvfb-run, Xvfb
#   e2e_screen=1280x1024x24            # the virtual screen
#   source "$here/../../support/window_e2e.sh" "$@"
#
# Its arguments are the check's own: [PATH/TO/plix3d [SHOT_FOLDER]]. It gives
# `binary` and `shots` (default: NAME-shots beside the binary, without the
# _e2e), `fail` (a FAIL line, the work folder kept, exit 1) and `note`; without
# a tool it exits 77 (skipped); outside Xvfb it runs the check again under
# xvfb-run. Under Xvfb it makes the work folder `work` with the player's own
# folders in it (XDG_CONFIG_HOME, XDG_STATE_HOME, XDG_DATA_HOME and the
# pictures folder `pictures`), sets SDL's dummy sound, and ends whatever
# `game_pid` and `wm_pid` name when the check exits.

binary=$(realpath "${1:-build/debug/plix3d}")
shots=${2:-$(dirname "$binary")/${e2e_name%_e2e}-shots}

fail() {
    echo "$e2e_name: FAIL: $*" >&2
    [[ -n "${work:-}" ]] && echo "$e2e_name: files kept in $work" >&2
    exit 1
}
note() { echo "$e2e_name: $*"; }

if [[ "${3:-}" != --inner ]]; then
    [[ -x "$binary" ]] || fail "no game binary at $binary (build it first)"
    for tool in xvfb-run Xvfb "${e2e_tools[@]}"; do
        command -v "$tool" >/dev/null || { echo "$e2e_name: skipped: no $tool" >&2; exit 77; }
    done
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 $e2e_screen -nolisten tcp" bash "$0" "$binary" "$(realpath "$shots")" --inner
fi

work=$(mktemp -d "/tmp/plix3d-${e2e_name//_/-}.XXXXXX")
export SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
pictures="$work/pictures"
printf 'XDG_PICTURES_DIR="%s"\n' "$pictures" >"$XDG_CONFIG_HOME/user-dirs.dirs"
game_pid=
wm_pid=
e2e_cleanup() {
    [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null
    [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null
}
trap e2e_cleanup EXIT

# The game's window, found by its title, and what the title says; title_is
# takes a pattern ("PLIX-3D: Paused*").
window=
window_found() {
    window=$(xdotool search --onlyvisible --all --pid "$game_pid" --name '^PLIX-3D' 2>/dev/null | head -1)
    [[ -n "$window" ]]
}
title() { xdotool getwindowname "$window" 2>/dev/null; }
# shellcheck disable=SC2053 # a pattern on purpose
title_is() { [[ $(title) == $1 ]]; }
title_has() { [[ $(title) == *"$1"* ]]; }

# wait_until SECONDS COMMAND...: COMMAND every 0.05 s until it holds. Fails
# after SECONDS, or once the game (`game_pid`) has ended without it, naming
# what was awaited (`waiting_for`, set by the caller), the title, what the
# command last saw (`seen`) and the game's standard error (`game_stderr`).
game_stderr="$work/game.stderr"
wait_until() {
    local limit=$1
    shift
    local deadline=$((${EPOCHREALTIME/[.,]/} + limit * 1000000))
    until "$@"; do
        if [[ -n "$game_pid" ]] && ! kill -0 "$game_pid" 2>/dev/null; then
            "$@" && return 0
            fail "${waiting_for:-} (waited for $*): the game ended first ($(cat "$game_stderr" 2>/dev/null))"
        fi
        ((${EPOCHREALTIME/[.,]/} < deadline)) ||
            fail "${waiting_for:-} waited $limit s for $* in vain (title '$(title)'; ${seen:-})"
        sleep 0.05
    done
}
