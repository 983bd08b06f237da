#!/usr/bin/env bash
# The player's files around window runs end to end, with plix3d in a real
# window under Xvfb: the replay history, the settings file --write-config
# writes, and the window's remembered place. Every file is in a scratch
# folder of the test's own, device nodes included (made with mknod): no file
# of the system's is ever written.
#
#   bash tests/cli/files_e2e.sh PATH/TO/plix3d
#
# Checks:
#   - the history keeps only the program's own names (YYYYmmdd-HHMMSS-PID),
#     the newest --history-runs of them; every other file is the player's;
#   - a start with no display prunes nothing, and its line says what the
#     headless run is for;
#   - a run that never set up a round (the title only) leaves no recording;
#     --no-replay-history, none at all;
#   - a history folder that cannot be made or written, or a full file
#     system: the game plays, one warning whole, exit status 0, no file left;
#   - --write-config into a device, through a link, over a read-only file;
#   - the window's place into a device, through a link, over a read-only
#     file and in a read-only folder: one warning, exit status 0.
# Cases needing root (device nodes, a file system of the test's own, running
# as an unprivileged user) are skipped, and said so, where they cannot be set
# up. Exit status 77 (skipped) without Xvfb.
set -uo pipefail

binary=$(realpath "${1:?usage: files_e2e.sh PATH/TO/plix3d}")

if [[ "${2:-}" != --inner ]]; then
    for tool in xvfb-run Xvfb; do
        if ! command -v "$tool" >/dev/null; then
            echo "files_e2e: skipped: no $tool (bash tools/install-deps.sh --tests)"
            exit 77
        fi
    done
    # -ac: the runs as an unprivileged user may use the display too.
    exec xvfb-run -a -s "-ac -screen 0 1280x1024x24" bash "$0" "$binary" --inner
fi

work=$(mktemp -d /tmp/plix3d-files.XXXXXX)
chmod 0755 "$work"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir -m 0777 "$work/traces"
export SDL_AUDIODRIVER=dummy
failures=0

fail() {
    echo "files_e2e: FAIL: $*" >&2
    failures=$((failures + 1))
}
note() { echo "files_e2e: $*"; }
# Each group of checks says "ok" when none of its own failed.
group_start=0
group() { group_start=$failures; }
ok() { ((failures == group_start)) && note "ok: $*"; }

# Root runs the permission cases as nobody, for whom the modes hold.
nobody=no
if [[ $(id -u) == 0 ]] && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    nobody=yes
fi
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)

# homes NAME: fresh config, data and state folders of a case, anyone's to
# write, in $config, $data and $state.
homes() {
    local base="$work/$1"
    rm -rf "$base"
    mkdir -p "$base/config" "$base/data" "$base/state"
    chmod 0777 "$base" "$base/config" "$base/data" "$base/state"
    config=$base/config data=$base/data state=$base/state
}

# play NAME UNTIL COMMAND...: runs COMMAND (a window run, its environment
# set with env) with a trace until the trace shows the event UNTIL (play: the
# title is on; round: a round was set up), then closes its window with
# SIGTERM. Its status in $status, its stderr (without the dummy sound
# driver's note) in $err.
play() {
    local name=$1 until=$2
    shift 2
    local trace="$work/traces/$name.jsonl"
    "$@" --trace "$trace" 2>"$work/$name.err" &
    local pid=$!
    for _ in $(seq 600); do
        grep -q "\"ev\":\"$until\"" "$trace" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    grep -q "\"ev\":\"$until\"" "$trace" 2>/dev/null || fail "$name: the trace never showed $until"
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    status=$?
    err=$(grep -v "keeps no real time" "$work/$name.err")
}

# expect NAME STATUS LINE: the last run's status and its one line of stderr.
expect() {
    [[ $status == "$2" ]] || fail "$1: exit status $status, not $2 ($err)"
    [[ "$err" == "$3" ]] || fail "$1: stderr is '$err', not '$3'"
}

listing() { ls -A "$1" | tr '\n' ' '; }

# ---- The history prunes only its own names, and keeps only runs that played. ----
group
homes history
history=$data/plix3d/replays
mkdir -p "$history"
ours=()
for i in 01 02 03 04 05 06 07 08 09 10 11 12; do
    ours+=("20000101-0000$i-1.replay")
    printf 'plix3d-replay 1\n' >"$history/20000101-0000$i-1.replay"
done
# The player's: names that sort before and after the program's, the page's
# download, a recording of the history renamed, and other files.
players=("0-best.replay" "1st-place.replay" "best-run.replay" "plix3d-20000101-000000.replay"
    "20000101-000001-1 (best).replay" "notes.txt")
for name in "${players[@]}"; do printf 'mine\n' >"$history/$name"; done
run_env=(env XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" XDG_STATE_HOME="$state")

before=$(listing "$history")
err=$(env -u DISPLAY -u WAYLAND_DISPLAY "${run_env[@]}" "$binary" 2>&1 >/dev/null)
status=$?
[[ $status == 2 ]] || fail "with no display: exit status $status, not 2"
[[ $(listing "$history") == "$before" ]] || fail "a start with no display changed the history: $(listing "$history")"
[[ $(printf '%s\n' "$err" | wc -l) == 1 && "$err" == *"--headless"* && "$err" == *"key script"* &&
    "$err" == *"recording"* && "$err" != *"to play without a window"* ]] ||
    fail "with no display the line does not say what the headless run is for: $err"

play title-only play "${run_env[@]}" "$binary"
expect "a run that saw only the title" 0 ""
expected="${players[*]} ${ours[*]:2}"
[[ $(listing "$history" | tr ' ' '\n' | sort | tr '\n' ' ') == "$(tr ' ' '\n' <<<"$expected" | sort | grep -v '^$' | tr '\n' ' ')" ]] ||
    fail "after a run that saw only the title, the history holds: $(listing "$history")"
for name in "${players[@]}"; do
    [[ $(cat "$history/$name" 2>/dev/null) == mine ]] || fail "the player's '$name' was pruned or changed"
done

play a-round round "${run_env[@]}" "$binary" --speed 1000 --history-runs 3
expect "a run that set up a round" 0 ""
new=$(ls "$history" | grep -E '^[0-9]{8}-[0-9]{6}-[0-9]+\.replay$' | grep -v '^20000101-' || true)
[[ $(wc -w <<<"$new") == 1 ]] || fail "a run that set up a round left '$new' in the history"
[[ -n "$new" ]] && { grep -q '^round ' "$history/$new" || fail "the kept recording has no round: $(cat "$history/$new")"; }
kept=$(ls "$history" | grep -E '^[0-9]{8}-[0-9]{6}-[0-9]+\.replay$' | tr '\n' ' ')
[[ $kept == "20000101-000011-1.replay 20000101-000012-1.replay $new " ]] ||
    fail "--history-runs 3 kept $kept"
for name in "${players[@]}"; do
    [[ -e "$history/$name" ]] || fail "--history-runs 3 pruned the player's '$name'"
done

before=$(listing "$history")
play no-history round "${run_env[@]}" "$binary" --speed 1000 --no-replay-history
[[ $status == 0 && $(listing "$history") == "$before" ]] ||
    fail "--no-replay-history: exit status $status, the history holds $(listing "$history")"
for i in 1 2 3 4 5 6 7; do
    play "title-$i" play "${run_env[@]}" "$binary" --history-runs 3
    [[ $status == 0 ]] || fail "quick start $i: exit status $status"
done
[[ $(listing "$history") == "$before" ]] || fail "seven quick starts left: $(listing "$history")"
ok "the history prunes only its own names, after a window opened, and keeps only runs that played"

# ---- A history that cannot be written: the game plays, one warning. ----
group
lost="; the replay history keeps no recording of this run"
homes no-folder
printf 'a file\n' >"$work/no-folder/data-file"
play history-is-a-file round env XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$work/no-folder/data-file" \
    XDG_STATE_HOME="$state" "$binary" --speed 1000
[[ $status == 0 && $(wc -l <<<"$err") == 1 && "$err" == "plix3d: cannot make the folder '$work/no-folder/data-file"*"$lost" ]] ||
    fail "a history folder that cannot be made: exit status $status, stderr '$err'"

if [[ $nobody == yes ]]; then
    homes locked
    mkdir -p "$data/plix3d/replays"
    chmod 0755 "$data" "$data/plix3d" "$data/plix3d/replays"
    play history-locked round "${as_nobody[@]}" env XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" \
        XDG_STATE_HOME="$state" "$binary" --speed 1000
    pattern="^plix3d: cannot write '$data/plix3d/replays/[0-9]{8}-[0-9]{6}-[0-9]+\.replay': Permission denied$lost\$"
    [[ $status == 0 && $(wc -l <<<"$err") == 1 && "$err" =~ $pattern ]] ||
        fail "a history folder that may not be written: exit status $status, stderr '$err'"
    [[ -z $(ls -A "$data/plix3d/replays") ]] || fail "files in a locked history: $(listing "$data/plix3d/replays")"
else
    note "skipped: a history folder that may not be written (needs root to run as nobody)"
fi

# A full file system of the test's own (a small tmpfs in a mount namespace
# of its own): the recording cannot be written, and none is left.
homes full
full=$work/full/data
if unshare -m --propagation private true 2>/dev/null; then
    # full_run FOLDER LEFT COMMAND...: in a namespace of its own, FOLDER a
    # small tmpfs, filled; COMMAND, passed SIGTERM; then the listing of the
    # history in FOLDER into the file LEFT.
    full_run=(unshare -m --propagation private bash -c '
        mount -t tmpfs -o size=256k plix3d-full "$1" && mkdir -p "$1/plix3d/replays" || exit 99
        dd if=/dev/zero of="$1/filler" bs=4k 2>/dev/null
        folder=$1 left=$2
        shift 2
        trap "kill -TERM \$game 2>/dev/null" TERM
        "$@" &
        game=$!
        wait $game
        wait $game
        status=$?
        ls -A "$folder/plix3d/replays" >"$left"
        exit $status' full)
    play full-disk round "${full_run[@]}" "$full" "$work/full/left" env XDG_CONFIG_HOME="$config" \
        XDG_DATA_HOME="$full" XDG_STATE_HOME="$state" "$binary" --speed 1000
    [[ $status == 0 && $(wc -l <<<"$err") == 1 && "$err" == "plix3d: cannot write '$full/plix3d/replays/"*".replay': No space left on device$lost" ]] ||
        fail "a full history: exit status $status, stderr '$err'"
    [[ -f "$work/full/left" && ! -s "$work/full/left" ]] ||
        fail "a full history keeps: $(cat "$work/full/left" 2>/dev/null)"
else
    note "skipped: a full file system (needs root for a mount namespace)"
fi
ok "a history that cannot be written costs one warning, never the game"

# ---- --write-config: devices written into, links followed, modes kept. ----
group
homes config
d=$work/config/files
mkdir -m 0777 "$d"
write_config() {
    err=$("$@" --write-config 2>&1 >/dev/null)
    status=$?
}
if mknod "$d/null" c 1 3 2>/dev/null; then
    write_config "${run_env[@]}" "$binary" --config "$d/null"
    expect "--write-config into a device" 0 "plix3d: wrote the settings to '$d/null'"
    [[ -c "$d/null" && $(listing "$d") == "null " ]] || fail "--write-config into a device left: $(ls -l "$d")"
    rm -f "$d/null"
else
    note "skipped: --write-config into a device (mknod needs root)"
fi
printf 'volume = 10\n' >"$d/real"
chmod 0600 "$d/real"
ln -s real "$d/link"
write_config "${run_env[@]}" "$binary" --config "$d/link" --scale 3
expect "--write-config through a link" 0 \
    "plix3d: wrote the settings to '$d/link'; the old file is kept as '$d/link.bak'"
[[ -L "$d/link" && $(stat -c %a "$d/real") == 600 ]] || fail "--write-config through a link: $(ls -l "$d")"
grep -q '^scale = 3$' "$d/real" && grep -q '^volume = 10$' "$d/real" ||
    fail "--write-config through a link wrote: $(cat "$d/real")"
[[ $(cat "$d/link.bak") == "volume = 10" && $(stat -c %a "$d/link.bak") == 600 ]] ||
    fail "the kept old settings: mode $(stat -c %a "$d/link.bak"), '$(cat "$d/link.bak")'"
if [[ $nobody == yes ]]; then
    rm -f "$d"/*
    printf 'volume = 20\n' >"$d/ro"
    chmod 0444 "$d/ro"
    write_config "${as_nobody[@]}" "${run_env[@]}" "$binary" --config "$d/ro"
    expect "--write-config over a read-only file" 3 \
        "plix3d: cannot write the settings file '$d/ro': Permission denied"
    [[ $(listing "$d") == "ro " && $(cat "$d/ro") == "volume = 20" ]] ||
        fail "--write-config over a read-only file left: $(ls -l "$d")"
else
    note "skipped: --write-config over a read-only file (needs root to run as nobody)"
fi
ok "--write-config writes into a device, through a link with its mode, never over a read-only file"

# ---- The window's place: the same rules, a warning at most. ----
group
# --scale 2 opens the window as it says, not as the file does, so that the
# place differs from the file's and is written.
old_place=$'x = 1\ny = 1\nwidth = 400\nheight = 300\nfullscreen = no'
homes place
place=$state/plix3d
mkdir -m 0777 "$place"
place_env=(env XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" XDG_STATE_HOME="$state")
place_options=(--scale 2 --no-replay-history)
if mknod "$place/window.ini" c 1 3 2>/dev/null; then
    play place-device play "${place_env[@]}" "$binary" "${place_options[@]}"
    expect "the window's place into a device" 0 ""
    [[ -c "$place/window.ini" && $(listing "$place") == "window.ini " ]] ||
        fail "the window's place into a device left: $(ls -l "$place")"
    rm -f "$place/window.ini"
else
    note "skipped: the window's place into a device (mknod needs root)"
fi
printf '%s\n' "$old_place" >"$place/real.ini"
chmod 0600 "$place/real.ini"
ln -s real.ini "$place/window.ini"
play place-link play "${place_env[@]}" "$binary" "${place_options[@]}"
expect "the window's place through a link" 0 ""
[[ -L "$place/window.ini" && $(stat -c %a "$place/real.ini") == 600 &&
    $(cat "$place/real.ini") != "$old_place" && $(cat "$place/real.ini") == *width* ]] ||
    fail "the window's place through a link: $(ls -l "$place"): $(cat "$place/real.ini")"
if [[ $nobody == yes ]]; then
    rm -f "$place"/*
    printf '%s\n' "$old_place" >"$place/window.ini"
    chmod 0444 "$place/window.ini"
    play place-read-only play "${as_nobody[@]}" "${place_env[@]}" "$binary" "${place_options[@]}"
    expect "the window's place over a read-only file" 0 \
        "plix3d: cannot remember the window's place in '$place/window.ini': Permission denied"
    [[ $(cat "$place/window.ini") == "$old_place" && $(listing "$place") == "window.ini " ]] ||
        fail "the read-only window place was touched: $(ls -l "$place")"
    chmod 0666 "$place/window.ini"
    chmod 0755 "$place"
    play place-locked-folder play "${as_nobody[@]}" "${place_env[@]}" "$binary" "${place_options[@]}"
    [[ $status == 0 && $(wc -l <<<"$err") == 1 &&
        "$err" == "plix3d: cannot remember the window's place in '$place/window.ini': "* &&
        "$err" != *"not a regular file"* && "$err" == *"folder '$place'"* ]] ||
        fail "a writable place in a read-only folder: exit status $status, stderr '$err'"
    [[ $(cat "$place/window.ini") == "$old_place" ]] || fail "the place in a read-only folder was changed"
else
    note "skipped: the window's place over read-only files and folders (needs root to run as nobody)"
fi
ok "the window's place is written by the output rules, a failure one warning"

if ((failures > 0)); then
    echo "files_e2e: $failures check(s) failed" >&2
    exit 1
fi
note "all checks passed"
