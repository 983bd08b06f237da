#!/usr/bin/env bash
# plix3d --recordings end to end: the real program lists the replay history
# of a data folder of the test's own (XDG_DATA_HOME), with no display.
#
#   bash tests/cli/recordings_e2e.sh PATH/TO/plix3d
#
# Checks:
#   - a recording plix3d made of a golden case is listed with the length,
#     level and round of that run's own trace, newest first among the
#     history's names; the player's files there are not listed; a file cut
#     short, a malformed one and one that may not be read are listed with
#     their one word; exit status 0, nothing on standard error;
#   - no history (no folder, or no data folder at all): one line, status 0;
#   - a history that is not a folder: one line on stderr, status 2;
#   - it reads no settings file and goes with no other option;
#   - standard output that cannot be written: one line, status 3.
# The unreadable file is checked as an unprivileged user where the test runs
# as root, and skipped, saying so, where it cannot be set up.
set -uo pipefail

binary=$(realpath "${1:?usage: recordings_e2e.sh PATH/TO/plix3d}")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/plix3d-recordings.XXXXXX)
chmod 0755 "$work"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
    echo "recordings_e2e: FAIL: $*" >&2
    failures=$((failures + 1))
}
note() { echo "recordings_e2e: $*"; }
# Each group of checks says "ok" when none of its own failed.
group_start=0
group() { group_start=$failures; }
ok() { ((failures == group_start)) && note "ok: $*"; }

# list [NAME=VALUE...] [COMMAND...]: plix3d --recordings with no display,
# the data folder $work/data and the given variables, run through COMMAND
# (env, setpriv) when given; stdout in $out, stderr in $err, status in
# $status.
list() {
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$work/data" "$@" \
        timeout 20 "$binary" --recordings >"$work/stdout" 2>"$work/stderr"
    status=$?
    out=$(cat "$work/stdout")
    err=$(cat "$work/stderr")
}

# The length the table shows for a tick: mm:ss, h:mm:ss from an hour on.
game_time() {
    local seconds=$(($1 * 204800 / 1193182 / 100))
    if ((seconds < 3600)); then
        printf '%02d:%02d' $((seconds / 60)) $((seconds % 60))
    else
        printf '%d:%02d:%02d' $((seconds / 3600)) $((seconds / 60 % 60)) $((seconds % 60))
    fi
}

history=$work/data/plix3d/replays

# ---- No history: one line saying where it looked. ----
group
list
[[ $status == 0 && -z "$err" ]] || fail "no history: status $status, stderr '$err'"
[[ "$out" == "the replay history $history/ holds no recordings" ]] ||
    fail "no history: '$out'"
list env -u HOME -u XDG_DATA_HOME
[[ $status == 0 && "$out" == "there is no replay history: neither XDG_DATA_HOME nor HOME is set" ]] ||
    fail "no data folder: status $status, '$out' '$err'"
ok "no history is one line, status 0"

# ---- A history: plix3d's own recording of a golden case among others. ----
group
mkdir -p "$history"
case_dir=$source_dir/tests/golden/cases/beginners-level-up
newest=20260101-120000-1000.replay
"$binary" --headless --pacing queue --keys "$case_dir/keys" --record "$history/$newest" \
    --trace "$work/run.jsonl" || fail "recording the golden case failed with status $?"
last_tick=$(tail -1 "$work/run.jsonl" | sed 's/.*"tick":\([0-9]*\).*/\1/')
last_round=$(grep '"ev":"round"' "$work/run.jsonl" | tail -1)
round=$(sed 's/.*"round":\([0-9]*\).*/\1/' <<<"$last_round")
level=$(($(sed 's/.*"level":\([0-9]*\).*/\1/' <<<"$last_round") - 48))
# The same run cut short inside its last line, as a killed run leaves it.
cut=20260101-120000-999.replay
head -c $(($(stat -c %s "$history/$newest") - 10)) "$history/$newest" >"$history/$cut"
# Its last whole line is its last event, which ends with its tick.
cut_tick=$(head -n -1 "$history/$cut" | tail -1 | awk '{ print $NF }')
cp "$source_dir/docs/example.replay" "$history/20251231-235959-7.replay"
printf 'plix3d-replay 1\nversion 1.0.0\n' >"$history/20251231-235958-7.replay"
cp "$history/$newest" "$history/20251231-235957-7.replay"
chmod 0 "$history/20251231-235957-7.replay"
# The player's own files, never listed.
cp "$history/$newest" "$history/best-run.replay"
cp "$history/$newest" "$history/plix3d-20270101-000000.replay"
echo notes >"$history/notes.txt"
ln -s best-run.replay "$history/20270101-000000-1.replay"

expected="DATE                 LENGTH  LEVEL  ROUND  FILE
2026-01-01 12:00:00   $(game_time "$last_tick")  $(printf '%5d  %5d' "$level" "$round")  $history/$newest
2026-01-01 12:00:00   $(game_time "$cut_tick")  $(printf '%5d  %5d' "$level" "$round")  $history/$cut
2025-12-31 23:59:59   00:39      1      2  $history/20251231-235959-7.replay
2025-12-31 23:59:58  malformed             $history/20251231-235958-7.replay"
unreadable="2025-12-31 23:59:57  unreadable            $history/20251231-235957-7.replay"
as_nobody=()
if [[ $(id -u) == 0 ]]; then
    if setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
        as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        chmod -R a+rX "$work"
        chmod 0 "$history/20251231-235957-7.replay"
    else
        note "skipped: the unreadable file (no setpriv to run as an unprivileged user)"
        unreadable="2025-12-31 23:59:57   $(game_time "$last_tick")  $(printf '%5d  %5d' "$level" "$round")  $history/20251231-235957-7.replay"
    fi
fi
expected+=$'\n'"$unreadable"
list "${as_nobody[@]}"
[[ $status == 0 && -z "$err" ]] || fail "a history: status $status, stderr '$err'"
[[ "$out" == "$expected" ]] || fail "a history: the table is
$out
not
$expected"
ok "the history's own recordings, newest first, each with what it reached"

# ---- What goes wrong is one line. ----
group
rm -rf "$work/data"
mkdir -p "$work/data/plix3d"
touch "$history"
list
[[ $status == 2 && -z "$out" &&
    "$err" == "plix3d: cannot read the replay history '$history': Not a directory" ]] ||
    fail "a history that is no folder: status $status, '$out' '$err'"
rm "$history"
mkdir -p "$work/config/plix3d"
printf 'scale = 99\nno_such = 1\n' >"$work/config/plix3d/plix3d.ini"
list XDG_CONFIG_HOME="$work/config"
[[ $status == 0 && -z "$err" ]] || fail "a bad settings file was read: status $status, '$err'"
for words in "--recordings --scale 2|--scale" "--headless --recordings|--headless"; do
    env -u DISPLAY XDG_DATA_HOME="$work/data" "$binary" ${words%|*} >"$work/stdout" 2>"$work/stderr"
    status=$?
    err=$(cat "$work/stderr")
    [[ $status == 2 && "$err" == "plix3d: --recordings cannot go with ${words#*|}: it only lists the replay history" ]] ||
        fail "'${words%|*}': status $status, '$err'"
done
if [[ -w /dev/full ]]; then
    XDG_DATA_HOME="$work/data" "$binary" --recordings >/dev/full 2>"$work/stderr"
    status=$?
    [[ $status == 3 && "$(cat "$work/stderr")" == "plix3d: cannot write standard output: No space left on device" ]] ||
        fail "a full standard output: status $status, '$(cat "$work/stderr")'"
else
    note "skipped: a full standard output (no /dev/full)"
fi
ok "a history that is no folder, other options and a full standard output are one line each"

((failures == 0)) || exit 1
note "all passed"
