#!/usr/bin/env bash
# Replays end to end through plix3d itself: recordings whose call numbers
# reach far ahead end at once with the documented result (never a spin
# through the calls between), and, with --size-limit (CI's robustness stage:
# it writes 64 MiB), a recording that reaches the size a replay reads stops
# there with one note and replays to its last event.
#
#   bash tests/hosts/headless/replay_e2e.sh PATH/TO/plix3d [--size-limit]
set -uo pipefail

binary=$(realpath "${1:?usage: replay_e2e.sh PATH/TO/plix3d [--size-limit]}")
size_limit=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
example="$here/../../../docs/example.replay"
work=$(mktemp -d /tmp/plix3d-replay-e2e.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "replay_e2e: FAIL: $*" >&2
    failures=$((failures + 1))
}

# replay FILE OPTIONS...: status in $status, stderr in $err. The time limit
# only stops a replay that spins: each case takes milliseconds.
replay() {
    local file=$1
    shift
    timeout 60 "$binary" --headless --replay "$file" "$@" >"$work/stdout" 2>"$work/stderr"
    status=$?
    err=$(cat "$work/stderr")
}

# The example's first round up to its first Space, then one far line.
# Each case: the line, the pacing, the status, a part of the one line said.
cases=(
    "key 18446744073709551615 Space 1590 1590|queue|4|cannot reach Read key call 18446744073709551615"
    "key 1000000000000 Space 1590 1590|queue|0|no end line"
    "key 1000000000000 Space 1590 1590|machine|0|no end line"
    "break 1590 read 1000000000000 1590|queue|0|no end line"
    "break 1590 read 18446744073709551615 1590|machine|4|cannot reach Read key call"
)
for case in "${cases[@]}"; do
    IFS='|' read -r line pacing want says <<<"$case"
    { head -n 8 "$example"; echo "$line"; } >"$work/far.replay"
    replay "$work/far.replay" --pacing "$pacing"
    if ((status == 124)); then
        fail "'$line' ($pacing) still replayed after 60 s"
    elif ((status != want)) || [[ "$err" != *"$says"* ]]; then
        fail "'$line' ($pacing): status $status, said: $err (wanted $want and '$says')"
    fi
done

if [[ "$size_limit" == --size-limit ]]; then
    # Four million keys read in an end-of-round wait make over 64 MiB of
    # key lines: the recording stops short of 64 MiB with its comment.
    { echo "@1 1"; yes "@2 a" | head -n 4000000; } >"$work/many.keys"
    timeout 300 "$binary" --headless --pacing queue --keys "$work/many.keys" \
        --record "$work/big.replay" 2>"$work/stderr"
    status=$?
    err=$(cat "$work/stderr")
    size=$(stat -c %s "$work/big.replay")
    if ((status != 0)) || [[ "$err" != *"reached the 64 MiB a recording may hold"* ]]; then
        fail "a recording past 64 MiB: status $status, said: $err"
    elif ((size > 67108864)); then
        fail "the recording is $size bytes, over the 64 MiB a replay reads"
    elif [[ "$(tail -n 1 "$work/big.replay")" != "# the recording stops here:"* ]]; then
        fail "the recording at its limit does not end with its comment"
    fi
    replay "$work/big.replay" --pacing queue
    if ((status != 0)) || [[ "$err" != *"no end line"* ]]; then
        fail "the recording at its limit replayed with status $status: $err"
    fi
    echo "replay_e2e: a recording at its size limit: $size bytes, replayed to its last event"
fi

if ((failures > 0)); then
    echo "replay_e2e: $failures failed" >&2
    exit 1
fi
echo "replay_e2e: all passed"
