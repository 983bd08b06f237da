#!/usr/bin/env bash
# The window's sound on real sound servers and devices, under Xvfb:
#   - through PulseAudio's null sink (a server with a real clock): the device
#     keeps real time, and the output latency over a round, SDL's buffer
#     plus the server's own report of its buffer and its sink, has a median
#     within 25 ms (its median and 99th percentile are printed);
#   - ALSA's null device, which keeps no real time: one warning line, and the
#     game plays on at its pace;
#   - with no sound card and no server: the game's one line, none of the
#     ALSA library's own.
#
#   bash tests/hosts/desktop/sound_e2e.sh PATH/TO/plix3d
#
# Exit status 77 (skipped) where pulseaudio or Xvfb is not installed, unless
# CI is set: then that is a failure.
set -uo pipefail

binary=$(realpath "${1:?usage: sound_e2e.sh PATH/TO/plix3d}")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d /tmp/plix3d-sound.XXXXXX)
source "$here/pulse_null_sink.sh"
trap 'stop_pulse_null_sink; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "sound_e2e: FAIL: $*" >&2
    failures=$((failures + 1))
}
note() { echo "sound_e2e: $*"; }

for tool in pulseaudio pactl parec pacat xvfb-run; do
    if ! command -v "$tool" >/dev/null; then
        note "$tool is not installed (tools/install-deps.sh --tests)"
        [[ -n "${CI:-}" ]] && exit 1
        exit 77
    fi
done

# Runs the window for $2 seconds under Xvfb with the environment after it,
# ended as a closed window is (SIGINT); stderr in $work/$1.err.
window_run() {
    local name=$1 seconds=$2
    shift 2
    status=0
    env "$@" SDL_RENDER_DRIVER=software xvfb-run -a \
        timeout --preserve-status -k 10 -s INT "$seconds" \
        "$binary" --verbose --speed 1000 --trace "$work/$name.jsonl" \
        >/dev/null 2>"$work/$name.err" || status=$?
    if ((status != 0)); then
        fail "$name: status $status: $(cat "$work/$name.err")"
    fi
}

# PulseAudio's null sink: poll the server's report of the game's stream
# while the game plays a round.
start_pulse_null_sink "$work/pulse" || exit 1
window_run pulse 14 SDL_AUDIODRIVER=pulseaudio &
game=$!
sleep 2
while kill -0 "$game" 2>/dev/null; do
    pactl list sink-inputs 2>/dev/null |
        awk '/Buffer Latency:/ { buffer = $3 } /Sink Latency:/ { print buffer + $3 }' \
            >>"$work/server-usec"
    sleep 0.1
done
wait "$game"
stop_pulse_null_sink
buffer_ms=$(sed -n 's/.*buffers of [0-9]* samples (\([0-9.]*\) ms).*/\1/p' "$work/pulse.err")
if ! grep -q "the device keeps real time" "$work/pulse.err" || [[ -z "$buffer_ms" ]]; then
    fail "pulse: the device was not found to keep real time: $(cat "$work/pulse.err")"
elif [[ ! -s "$work/server-usec" ]]; then
    fail "pulse: the server reported no stream of the game"
else
    # Each reading: SDL's buffer plus what the server holds and its sink's delay.
    figures=$(awk -v sdl="$buffer_ms" '{ print sdl + $1 / 1000 }' "$work/server-usec" | sort -n |
        awk '{ v[NR] = $1 } END {
            median = v[int((NR + 1) / 2)]; p99 = v[int((NR * 99 + 99) / 100)]
            if (p99 == "") p99 = v[NR]
            printf "%.1f %.1f %d", median, p99, NR }')
    read -r median p99 readings <<<"$figures"
    note "output latency through PulseAudio's null sink: median $median ms, 99th percentile" \
        "$p99 ms ($readings readings; SDL's buffer $buffer_ms ms plus the server's report)"
    note "  $(grep -c '"ev":"play"' "$work/pulse.jsonl") plays," \
        "$(grep -c '"ev":"round"' "$work/pulse.jsonl") rounds"
    if awk -v m="$median" 'BEGIN { exit !(m > 25) }'; then
        fail "pulse: the median output latency $median ms is over 25 ms"
    fi
fi

# The replay viewer through the same server: at 1x the recording's sound
# reaches the sink (samples far from silence in what its monitor heard); at
# 2x the viewer is silent.
printf '@1 2\n3000 Space\n7000 Esc\n' >"$work/viewer.keys"
"$binary" --headless --pacing queue --keys "$work/viewer.keys" --record "$work/viewer.replay" ||
    fail "viewer: the recording was not made"
loud_samples() { od -An -t d2 -v "$1" | awk '{ for (i = 1; i <= NF; ++i) if ($i > 2000 || $i < -2000) ++n } END { print n + 0 }'; }
for speed in 100 200; do
    start_pulse_null_sink "$work/pulse-viewer-$speed" || exit 1
    parec --format=s16le --channels=1 --rate=48000 -d plix_null.monitor >"$work/viewer-$speed.raw" 2>/dev/null &
    listener=$!
    status=0
    env SDL_AUDIODRIVER=pulseaudio SDL_RENDER_DRIVER=software xvfb-run -a \
        timeout --preserve-status -k 10 -s INT 5 "$binary" --replay "$work/viewer.replay" --speed "$speed" \
        >/dev/null 2>"$work/viewer-$speed.err" || status=$?
    kill "$listener" 2>/dev/null
    wait "$listener" 2>/dev/null
    stop_pulse_null_sink
    loud=$(loud_samples "$work/viewer-$speed.raw")
    if ((status != 0)); then
        fail "viewer at $speed %: status $status: $(cat "$work/viewer-$speed.err")"
    elif ((speed == 100 && loud < 4800)); then
        fail "viewer at 1x: the sink heard $loud loud samples, not the recording's sound"
    elif ((speed != 100 && loud > 0)); then
        fail "viewer at 2x: the sink heard $loud loud samples, not silence"
    else
        note "ok: the viewer at $((speed / 100))x: $loud loud samples reached the sink"
    fi
done

# ALSA's null device: found within the first second, one line, and the game
# goes on at its pace on the steady clock.
window_run alsa-null 6 SDL_AUDIODRIVER=alsa AUDIODEV=null
if [[ $(grep -c "keeps no real time" "$work/alsa-null.err") != 1 ]]; then
    fail "alsa-null: not one line saying it keeps no real time: $(cat "$work/alsa-null.err")"
elif ! grep -q '"ev":"play"' "$work/alsa-null.jsonl"; then
    fail "alsa-null: the game did not play on"
else
    note "ok: alsa-null: $(grep "keeps no real time" "$work/alsa-null.err")"
fi

# No sound card and no server (only where the machine has no sound card):
# the game's one line.
if [[ ! -e /dev/snd ]]; then
    window_run no-card 3 SDL_AUDIODRIVER= PULSE_SERVER="unix:$work/none"
    if grep -q "ALSA lib" "$work/no-card.err"; then
        fail "no-card: the ALSA library's own lines: $(cat "$work/no-card.err")"
    elif [[ $(grep -c "no audio device" "$work/no-card.err") != 1 ]]; then
        fail "no-card: not the one line: $(cat "$work/no-card.err")"
    else
        note "ok: no-card: $(grep "no audio device" "$work/no-card.err")"
    fi
fi

if ((failures > 0)); then
    echo "sound_e2e: $failures failed"
    exit 1
fi
note "passed"
