#!/usr/bin/env bash
# Whether two commits of the game behave alike: builds each one's headless
# program side by side (release, from `git archive`, nothing of the checkout
# touched), makes the same runs with both and compares what they wrote byte
# for byte: trace, screenshot, WAV, messages and exit status, and for every
# golden case also its recording (all but the version line, which names the
# build) and every output of that recording replayed.
#
#   tools/behaviour-check.sh OLD_REV [NEW_REV]
#
# NEW_REV defaults to HEAD. Builds and outputs go to build/behaviour-check/.
# Prints one line a run and exits 0 when every run agreed, 1 when any
# differed (each difference named), 2 for a bad command line.
set -euo pipefail
cd "$(dirname "$0")/.."

if (($# < 1 || $# > 2)); then
    echo "usage: tools/behaviour-check.sh OLD_REV [NEW_REV]" >&2
    exit 2
fi
revs=()
for rev in "$1" "${2:-HEAD}"; do
    if ! commit=$(git rev-parse --verify --quiet "$rev^{commit}"); then
        echo "behaviour-check: '$rev' is not a commit of this repository" >&2
        exit 2
    fi
    revs+=("$commit")
done
root=$PWD/build/behaviour-check
jobs=$(nproc)

# The headless program of commit $1, built once into $root/COMMIT/.
build_program() {
    local commit=$1 dir="$root/$1"
    if [[ ! -x "$dir/build/plix3d" ]]; then
        rm -rf "$dir/src-tree"
        mkdir -p "$dir/src-tree"
        git archive "$commit" | tar -x -C "$dir/src-tree"
        cmake -S "$dir/src-tree" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DPLIX_TESTS=OFF \
            -DPLIX_DESKTOP=OFF >"$dir/configure.log"
        cmake --build "$dir/build" -j"$jobs" --target plix3d >"$dir/build.log"
    fi
}

# The runs: a name, then the program's arguments; CASE/ stands for the
# golden case's folder.
runs=(
    "queue-900|--pacing queue --stop-after-plays 900"
    "machine-900|--pacing machine --stop-after-plays 900"
    "classic-speaker-20000|--pacing queue --stop-after-plays 20000 --speaker classic --volume 100"
    "near-midnight-5000|--pacing queue --start-time 23:59:59.50 --stop-after-plays 5000"
)
cases=()
for folder in tests/golden/cases/*/; do
    name=$(basename "$folder")
    args=$(tr '\n' ' ' <"$folder/args")
    [[ -f "$folder/keys" ]] && args+=" --keys $PWD/$folder/keys"
    cases+=("$name")
    runs+=("golden-$name|$args")
done

# Runs every run with the program of commit $1 into $root/COMMIT/out/.
make_runs() {
    local commit=$1 out="$root/$1/out" entry name args status
    rm -rf "$out"
    mkdir -p "$out"
    for entry in "${runs[@]}"; do
        name=${entry%%|*}
        args=${entry#*|}
        mkdir -p "$out/$name"
        status=0
        # shellcheck disable=SC2086  # the arguments are words
        (cd "$out/$name" && "$root/$commit/build/plix3d" --headless $args --trace trace.jsonl \
            --screenshot screen.png --wav sound.wav --record run.replay >stdout 2>stderr) ||
            status=$?
        echo "$status" >"$out/$name/status"
        if [[ $name == golden-* ]]; then
            mkdir -p "$out/$name/replayed"
            status=0
            (cd "$out/$name/replayed" && "$root/$commit/build/plix3d" --headless --replay ../run.replay \
                --trace trace.jsonl --screenshot screen.png --wav sound.wav >stdout 2>stderr) ||
                status=$?
            echo "$status" >"$out/$name/replayed/status"
        fi
        # The version line names the build, not what it did.
        sed -i '/^version /d' "$out/$name/run.replay" 2>/dev/null || true
    done
}

for commit in "${revs[@]}"; do
    echo "building $(git log -1 --format='%h %s' "$commit")"
    build_program "$commit"
    make_runs "$commit"
done

old="$root/${revs[0]}/out"
new="$root/${revs[1]}/out"
differed=0
for entry in "${runs[@]}"; do
    name=${entry%%|*}
    if diff -rq "$old/$name" "$new/$name" >"$root/diff.txt" 2>&1; then
        replayed=
        [[ -f "$new/$name/replayed/status" ]] && replayed=", replayed: $(cat "$new/$name/replayed/status")"
        echo "same       $name (status $(cat "$new/$name/status")$replayed," \
            "$(wc -l <"$new/$name/trace.jsonl") trace lines)"
    else
        differed=1
        echo "DIFFERENT  $name:"
        sed 's/^/             /' "$root/diff.txt"
    fi
done
if ((differed)); then
    echo "behaviour-check: the two commits behave differently (outputs in $root)"
    exit 1
fi
echo "behaviour-check: the two commits behave alike in all ${#runs[@]} runs" \
    "(${#cases[@]} golden cases recorded and replayed)"
