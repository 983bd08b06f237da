#!/usr/bin/env bash
# The long, random search of the fuzzers, apart from CI (whose fuzz stage
# replays a fixed number of executions from a fixed seed, tools/ci-robustness.sh):
# each fuzzer named runs for SECONDS from its corpus with a seed of its own,
# all of them side by side, one core each. What a fuzzer adds to its corpus
# goes to a work folder, never to the repo's; a failing input is kept there
# and shown, to be added to tools/fuzz/corpus/FUZZER/ as a regression case
# once the fault is mended.
#
#   tools/fuzz-explore.sh [--seconds N] [--seed N] [--work DIR] [FUZZER ...]
#
# FUZZER: music, key_script, command_line, headless_run, replay (default: all).
# --seconds defaults to 3600; --seed, to a random one (printed; the same seed
# repeats a search on the same build). Exits 1 if any fuzzer failed.
set -euo pipefail
cd "$(dirname "$0")/.."

all=(music key_script command_line headless_run replay)
seconds=3600
seed=
work=
fuzzers=()
while (($# > 0)); do
    case "$1" in
        --seconds) seconds=$2 && shift ;;
        --seed) seed=$2 && shift ;;
        --work) work=$2 && shift ;;
        -*)
            echo "fuzz-explore: unknown option '$1' (use --seconds, --seed, --work)" >&2
            exit 2
            ;;
        *)
            if [[ " ${all[*]} " != *" $1 "* ]]; then
                echo "fuzz-explore: '$1' is not a fuzzer (${all[*]})" >&2
                exit 2
            fi
            fuzzers+=("$1")
            ;;
    esac
    shift
done
((${#fuzzers[@]} > 0)) || fuzzers=("${all[@]}")
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { [[ -n "$seed" ]] && ! [[ "$seed" =~ ^[0-9]+$ ]]; }; then
    echo "fuzz-explore: --seconds and --seed take whole numbers" >&2
    exit 2
fi
seed=${seed:-$((RANDOM * 32768 + RANDOM))}
work=${work:-$(mktemp -d /tmp/plix3d-fuzz.XXXXXX)}
mkdir -p "$work"

cmake --preset fuzz >/dev/null
targets=()
for fuzzer in "${fuzzers[@]}"; do targets+=("${fuzzer}_fuzzer"); done
cmake --build --preset fuzz -j"$(nproc)" --target "${targets[@]}"

echo "fuzzing ${fuzzers[*]} for $seconds s each, seed $seed, in $work"
pids=()
for fuzzer in "${fuzzers[@]}"; do
    mkdir -p "$work/$fuzzer"
    rm -rf "$work/$fuzzer/corpus"
    cp -r "tools/fuzz/corpus/$fuzzer" "$work/$fuzzer/corpus"
    "build/fuzz/tools/fuzz/${fuzzer}_fuzzer" -seed="$seed" -max_total_time="$seconds" \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$work/$fuzzer/" \
        "$work/$fuzzer/corpus" >"$work/$fuzzer/log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!fuzzers[@]}"; do
    fuzzer=${fuzzers[$i]}
    status=0
    wait "${pids[$i]}" || status=$?
    executions=$(grep -o 'number_of_executed_units: [0-9]*' "$work/$fuzzer/log" | grep -o '[0-9]*$' || true)
    if ((status == 0)); then
        echo "$fuzzer: ${executions:-?} executions, no finding"
    else
        failed=1
        echo "$fuzzer: FAILED after ${executions:-?} executions (status $status); its log: $work/$fuzzer/log"
        for input in "$work/$fuzzer"/crash-* "$work/$fuzzer"/leak-* "$work/$fuzzer"/timeout-* \
            "$work/$fuzzer"/oom-*; do
            [[ -f "$input" ]] || continue
            echo "  input that failed, $input:"
            od -A d -c "$input" | head -n 20 | sed 's/^/    /'
        done
    fi
done
exit "$failed"
