#!/bin/sh
# Re-records the expected transcript of every golden case from the current
# build. Run it only after checking that the new behaviour is the right one:
# the recorded files are what every later run is compared against.
#
#   tools/record_golden.sh [BUILD_DIR]     (default: build/debug)
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"$source_dir/build/debug"}
binary="$build_dir/plix3d"
runner="$build_dir/tools/golden_case"

for program in "$binary" "$runner"; do
    if [ ! -x "$program" ]; then
        echo "record_golden: $program is not built (cmake --build $build_dir --target plix3d golden_case)" >&2
        exit 2
    fi
done

status=0
for case_dir in "$source_dir"/tests/golden/cases/*/; do
    [ -f "$case_dir/args" ] || continue
    "$runner" --binary "$binary" --case "${case_dir%/}" --record || status=1
done
exit $status
