#!/usr/bin/env bash
# Checks that every C++ file the repository tracks is as clang-format (with
# the repository's .clang-format) writes it. Prints each file that is not,
# with clang-format's first complaint; exits 1 if there is one.
#
#   tools/check-format.sh           (run clang-format -i FILE to mend one)
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
    echo "check-format: clang-format not found; run: bash tools/install-deps.sh --tests" >&2
    exit 2
fi
unformatted=0
while IFS= read -r -d '' file; do
    if ! report=$(clang-format --dry-run --Werror "$file" 2>&1); then
        echo "$file: not formatted: $(head -1 <<<"$report")"
        unformatted=$((unformatted + 1))
    fi
done < <(git ls-files -z -- '*.cpp' '*.hpp' '*.h')
if ((unformatted > 0)); then
    echo "check-format: ${unformatted} file(s) differ from clang-format's layout" >&2
    exit 1
fi
