#!/usr/bin/env bash
# The window's CPU cost, the whole process counted (every thread, the GL
# driver's included), in three moments of a run: the attract countdown, a
# round in play, and the end-of-round wait with no key pressed.
#
#   bash tools/measure_cpu.sh [PATH/TO/plix3d] [SECONDS] [-- GAME OPTIONS...]
#
# Runs on the X display of DISPLAY (start one first, e.g.
# `xvfb-run -a -s "-screen 0 1280x1024x24" bash tools/measure_cpu.sh`);
# needs xdotool. The game opens its default 960 x 720 window. Each figure is
# (user + system time) / wall time over the window of SECONDS (default 10;
# a round in play is measured until its first crash if that comes sooner),
# in per cent of one core, read from /proc/PID/stat. Prints one line per
# moment: "cpu: countdown 3.1 %" and so on. Exit status 0 when it measured
# all three.
set -uo pipefail

binary=${1:-build/release/plix3d}
seconds=${2:-10}
shift $(($# < 2 ? $# : 2))
[[ "${1:-}" == -- ]] && shift
extra=("$@")

[[ -n "${DISPLAY:-}" ]] || { echo "measure_cpu: no DISPLAY (run it under xvfb-run)" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "measure_cpu: needs xdotool" >&2; exit 2; }

work=$(mktemp -d)
pid=
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

ticks_per_second=$(getconf CLK_TCK)
# CPU ticks of the process so far: utime + stime, fields 14 and 15 (the
# command name in field 2 may hold blanks, so count from its closing paren).
cpu_ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
trace_count() { grep -c -E "$1" "$work/trace.jsonl" 2>/dev/null || true; }
wait_for() {
    local deadline=$((SECONDS + $3))
    while (($(trace_count "$1") < $2)); do
        ((SECONDS < deadline)) || { echo "measure_cpu: $4" >&2; exit 1; }
        sleep 0.05
    done
}

# measure NAME [STOP_REGEX STOP_COUNT]: the CPU share over SECONDS, or until
# STOP_COUNT trace lines match STOP_REGEX.
measure() {
    local name=$1 stop=${2:-} count=${3:-0}
    local start_ticks start_nanos end_ticks end_nanos
    start_ticks=$(cpu_ticks)
    start_nanos=$(date +%s%N)
    local deadline=$((start_nanos + seconds * 1000000000))
    while (($(date +%s%N) < deadline)); do
        [[ -n "$stop" ]] && (($(trace_count "$stop") >= count)) && break
        sleep 0.1
    done
    end_ticks=$(cpu_ticks)
    end_nanos=$(date +%s%N)
    awk -v name="$name" -v t=$((end_ticks - start_ticks)) -v hz="$ticks_per_second" \
        -v ns=$((end_nanos - start_nanos)) \
        'BEGIN { printf "cpu: %s %.1f %% over %.1f s\n", name, 100 * t / hz / (ns / 1e9), ns / 1e9 }'
}

SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$binary" --trace "$work/trace.jsonl" "${extra[@]}" \
    2>"$work/stderr" &
pid=$!
window=$(timeout 10 xdotool search --sync --all --pid "$pid" --name '^PLIX-3D($|: )' | head -1)
[[ -n "$window" ]] || { echo "measure_cpu: no window ($(cat "$work/stderr"))" >&2; exit 1; }

wait_for '"ev":"play"' 1 10 "the attract countdown did not start"
sleep 0.5
measure countdown '"ev":"round"' 1

xdotool key --window "$window" 2
wait_for '"ev":"round"' 1 5 "\"2\" started no round"
measure play '"ev":"crash"' 1

wait_for '"ev":"crash"' 1 120 "the round never ended"
sleep 1
measure "wait with no key"
xdotool key --window "$window" Escape 2>/dev/null
wait "$pid" 2>/dev/null
pid=
