#!/usr/bin/env bash
# Spans of a replay end to end: --from and --to limit the trace, the sound
# and the screenshot, the replay is still checked to its end (the exit
# status is the whole run's), --to before --from writes nothing, and a span
# past the recording's end is cut there with one note.
#
#   bash tests/hosts/headless/span_e2e.sh PATH/TO/plix3d
set -uo pipefail

binary=$(realpath "${1:?usage: span_e2e.sh PATH/TO/plix3d}")
here=$(cd "$(dirname "$0")" && pwd)
example="$here/../../../docs/example.replay"
work=$(mktemp -d /tmp/plix3d-span-e2e.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "span_e2e: FAIL: $*" >&2
    failures=$((failures + 1))
}

"$binary" --headless --replay "$example" --trace "$work/all.jsonl" 2>/dev/null
whole=$?
# The ticks of the trace's first and last lines.
ticks() { sed -n '1p;$p' "$1" | sed 's/.*"tick":\([0-9]*\).*/\1/' | tr '\n' ' '; }
round_tick() { grep '"ev":"round"' "$work/all.jsonl" | sed -n "${1}p" | sed 's/.*"tick":\([0-9]*\).*/\1/'; }

# Each case: the span's options, the status, the trace's first and last
# ticks at least / at most, the words stderr holds (empty: it is silent).
cases=(
    "--from 0:10 --to 15|$whole|5827 8739|"
    "--from 10 --to 0:15.00|$whole|5827 8739|"
    "--from round:2 --to round:2|$whole|$(round_tick 2) $(($(round_tick 3) - 1))|"
    "--from round:2|$whole|$(round_tick 2) 999999999|"
    "--from 1:30 --to 99:00|$whole|52435 999999999|before the span does"
    "--from round:2 --to round:99|$whole|$(round_tick 2) 999999999|before the span does"
)
for case in "${cases[@]}"; do
    IFS='|' read -r span want range says <<<"$case"
    read -r low high <<<"$range"
    rm -f "$work/t.jsonl" "$work/s.png" "$work/w.wav"
    # shellcheck disable=SC2086
    "$binary" --headless --replay "$example" $span --trace "$work/t.jsonl" \
        --screenshot "$work/s.png" --wav "$work/w.wav" 2>"$work/stderr"
    status=$?
    err=$(cat "$work/stderr")
    read -r first last <<<"$(ticks "$work/t.jsonl")"
    if ((status != want)); then
        fail "$span: status $status, wanted $want ($err)"
    elif ((first < low || last > high)); then
        fail "$span: trace from $first to $last, wanted within $low to $high"
    elif [[ -z "$says" && -n "$err" ]] || [[ "$err" != *"$says"* ]] ||
        (($(wc -l <"$work/stderr") > 1)); then
        fail "$span: said '$err', wanted '$says'"
    elif [[ ! -s "$work/s.png" || ! -s "$work/w.wav" ]]; then
        fail "$span: no screenshot or WAV"
    fi
done

# A span's WAV holds its own time alone: 5 s of 48 000 Hz 16-bit mono.
"$binary" --headless --replay "$example" --from 10 --to 15 --wav "$work/w.wav"
size=$(stat -c %s "$work/w.wav")
((size > 44 + 479000 && size < 44 + 481000)) || fail "5 s span's WAV is $size bytes"

# --to before --from: one line, status 2, nothing written.
for span in "--from 20 --to 10" "--from round:3 --to 0:05"; do
    rm -f "$work/t.jsonl"
    # shellcheck disable=SC2086
    "$binary" --headless --replay "$example" $span --trace "$work/t.jsonl" 2>"$work/stderr"
    status=$?
    if ((status != 2)) || [[ -e "$work/t.jsonl" ]] || [[ "$(cat "$work/stderr")" != \
        "plix3d: --to is before --from" ]]; then
        fail "$span: status $status, said $(cat "$work/stderr")"
    fi
done

((failures == 0)) || exit 1
echo "span_e2e: all cases pass"
