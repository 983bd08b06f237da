#!/usr/bin/env bash
# CI's robustness stage, run by .ci/run after the asan and tsan builds (and
# on its own as well): the fuzzers (the parsers', whole headless runs from
# fuzzed options and key scripts, and replays of fuzzed recordings within a
# budget of host calls), a short key-storm soak under ASan +
# UBSan, key scripts past their limits (2^31 lines, memory running out),
# every benchmark once briefly (run, not timed), and the window under
# ThreadSanitizer with the sound shared between two threads (through
# PulseAudio's null sink).
#
# Every part is the same on every run and every machine: each fuzzer makes a
# fixed number of executions (about a minute's worth on one core) from its
# corpus and a fixed seed, and the soak plays a fixed seed, so a failure here
# fails the same way again. The long random search is tools/fuzz-explore.sh.
#
#   PLIX_FUZZ_SEED      the fuzzers' seed (default 1)
#   PLIX_FUZZ_SCALE     per cent of each fuzzer's executions (default 100)
#   PLIX_SOAK_FRAMES    frames of the soak (default 500000)
#   PLIX_SOAK_SEED      the soak's seed (default 7; "random" draws one, printed)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seed=${PLIX_FUZZ_SEED:-1}
fuzz_scale=${PLIX_FUZZ_SCALE:-100}
soak_frames=${PLIX_SOAK_FRAMES:-500000}
soak_seed=${PLIX_SOAK_SEED:-7}

scratch=$(mktemp -d)
source tests/hosts/desktop/pulse_null_sink.sh
trap 'stop_pulse_null_sink; rm -rf "$scratch"' EXIT

# Sanitizer findings end the program with a failure status, UBSan's too.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan-suppressions.txt"

# Each fuzzer's executions: about a minute of one core of this project's
# CI machines.
declare -A fuzz_runs=(
    [music]=2000000
    [key_script]=2000000
    [command_line]=2500000
    [headless_run]=20000
    [replay]=2500000
    [replay_run]=300000
)
fuzzers=(headless_run replay_run music key_script command_line replay)
echo "-- fuzzers from their corpora, seed ${fuzz_seed}, ${jobs} at a time (at ${SECONDS} s)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs" --target "${fuzzers[@]/%/_fuzzer}"
# A search is repeatable only with the stack at the same address each run
# (the fuzzers count how deep the stack goes) and with no timed rereading of
# the corpus folder.
same_addresses=()
if setarch -R true 2>/dev/null; then
    same_addresses=(setarch -R)
else
    echo "  (setarch -R is refused here: the search may differ from run to run)"
fi
run_fuzzer() {
    local fuzzer=$1 work="$scratch/$1"
    # The fuzzer adds what it finds to its corpus: a copy, never the repo's.
    mkdir -p "$work"
    cp -r "tools/fuzz/corpus/$fuzzer" "$work/corpus"
    "${same_addresses[@]}" "build/fuzz/tools/fuzz/${fuzzer}_fuzzer" -seed="$fuzz_seed" -reload=0 \
        -runs=$((fuzz_runs[$fuzzer] * fuzz_scale / 100)) -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1
}
declare -A fuzz_pid=()
for fuzzer in "${fuzzers[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
    run_fuzzer "$fuzzer" &
    fuzz_pid[$fuzzer]=$!
done
fuzz_failed=0
for fuzzer in "${fuzzers[@]}"; do
    work="$scratch/$fuzzer"
    if ! wait "${fuzz_pid[$fuzzer]}"; then
        tail -n 60 "$work/log"
        for input in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
            [[ -f "$input" ]] || continue
            echo "input that failed, $(basename "$input"):"
            od -A d -c "$input" | head -n 40
        done
        echo "the ${fuzzer} fuzzer failed"
        fuzz_failed=1
        continue
    fi
    # The last coverage line: the same on every run of the same build.
    echo "  ${fuzzer}: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$work/log" | sed 's/ exec\/s:.*//')," \
        "$(grep -o 'average_exec_per_sec: *[0-9]*' "$work/log" | grep -o '[0-9]*$') a second"
done
((!fuzz_failed)) || exit 1

echo "-- key-storm soak under ASan + UBSan: ${soak_frames} frames, seed ${soak_seed} (at ${SECONDS} s)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs" --target plix_soak
build/asan/tools/soak/plix_soak --frames "$soak_frames" --seed "$soak_seed"

echo "-- key scripts past their limits: 2^31 lines through a FIFO, and memory running out (at ${SECONDS} s)"
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$jobs" --target plix3d
# More lines than a 32-bit count holds: refused at the size limit, never a
# wrapped line number.
mkfifo "$scratch/lines.fifo"
({ head -c 2147483648 /dev/zero | tr '\0' '\n'; echo "0 Frob"; } >"$scratch/lines.fifo" 2>/dev/null &)
status=0
build/debug/plix3d --headless --keys "$scratch/lines.fifo" 2>"$scratch/lines.err" || status=$?
if ((status != 2)) || ! grep -q "larger than 67108864 bytes" "$scratch/lines.err"; then
    head -c 500 "$scratch/lines.err"
    echo "a script of 2^31 lines was not refused at the size limit (status $status)"
    exit 1
fi
# A script at the size limit in an address space too small for its lines:
# one clear line, never a bare std::bad_alloc.
yes "0 A" | head -c 67108864 >"$scratch/big.keys" || true
status=0
prlimit --as=150000000 build/debug/plix3d --headless --pacing queue --keys "$scratch/big.keys" \
    --stop-after-plays 1 2>"$scratch/memory.err" || status=$?
if ((status != 1)) || [[ "$(cat "$scratch/memory.err")" != "plix3d: out of memory" ]]; then
    head -c 500 "$scratch/memory.err"
    echo "running out of memory did not end with the out-of-memory line (status $status)"
    exit 1
fi
rm -f "$scratch/big.keys"
echo "  both refused with their line"

echo "-- a recording at the size a replay reads (64 MiB), and replays of far calls (at ${SECONDS} s)"
bash tests/hosts/headless/replay_e2e.sh build/debug/plix3d --size-limit

echo "-- benchmarks, once each (at ${SECONDS} s)"
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$jobs" --target plix_bench plix_replay_bench plix_seek_bench
build/bench/bench/plix_bench --benchmark_min_time=0.01 | tee "$scratch/bench.log"
build/bench/bench/plix_replay_bench --benchmark_min_time=0.01 | tee -a "$scratch/bench.log"
build/bench/bench/plix_seek_bench | tee -a "$scratch/bench.log"
# A benchmark whose own check failed (a bare loop that drew another picture,
# a run that did not end well) reports an error but exits with 0.
if grep -q "ERROR OCCURRED" "$scratch/bench.log"; then
    echo "a benchmark failed"
    exit 1
fi

echo "-- ThreadSanitizer: the window's game thread and its note player (at ${SECONDS} s)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$jobs" --target plix3d
# Each run plays the countdown and demo rounds at ten times the machine's
# pace and ends as a closed window does (SIGINT becomes SDL's quit event).
# PulseAudio's null sink (a server of the run's own, with a real clock)
# keeps the audio callback thread rendering and sharing the note queue with
# the game; the dummy driver keeps the steady-clock note player on the game
# thread. SDL's software renderer keeps Mesa's GL worker threads, which TSan
# cannot see into and misreports, out of the process.
run_window() {
    local name=$1
    shift
    local status=0
    env SDL_RENDER_DRIVER=software XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" \
        "$@" xvfb-run -a timeout --preserve-status -k 10 -s INT 20 \
        build/tsan/plix3d --speed 1000 --trace "$scratch/$name.jsonl" \
        >"$scratch/$name.log" 2>&1 || status=$?
    if ((status != 0)); then
        tail -n 80 "$scratch/$name.log"
        echo "the window run with $name failed (status $status)"
        exit 1
    fi
    if grep -qE "no audio device|device of driver .* keeps no real time" "$scratch/$name.log"; then
        cat "$scratch/$name.log"
        echo "the window run with $name played without its audio device"
        exit 1
    fi
    echo "  $name: $(grep -c '"ev":"round"' "$scratch/$name.jsonl") rounds," \
        "$(grep -c '"ev":"play"' "$scratch/$name.jsonl") plays, no reports"
}
start_pulse_null_sink "$scratch/pulse"
run_window pulse-null SDL_AUDIODRIVER=pulseaudio
stop_pulse_null_sink
run_window dummy-audio SDL_AUDIODRIVER=dummy
echo "-- robustness stage passed (at ${SECONDS} s)"
