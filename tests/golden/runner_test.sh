#!/usr/bin/env bash
# The golden-case runner itself: a case whose run ends with another exit
# status than the recorded one fails, and so does a screen with a colour
# none of the screen's four is, in the recording or in the run.
#
#   runner_test.sh GOLDEN_CASE PLIX3D CASES_DIR
set -euo pipefail
runner=$1 binary=$2 cases=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fails_with() {  # CASE_DIR TEXT: the runner fails on the case, saying TEXT
    local out
    if out=$("$runner" --binary "$binary" --case "$1" 2>&1); then
        echo "runner_test: $1 passed, expected a failure saying '$2'" >&2
        exit 1
    fi
    if [[ "$out" != *"$2"* ]]; then
        echo "runner_test: $1 failed without saying '$2':" >&2
        echo "$out" >&2
        exit 1
    fi
}

cp -r "$cases/title-screen" "$scratch/status"
"$runner" --binary "$binary" --case "$scratch/status" >/dev/null
echo 1 >"$scratch/status/status"
fails_with "$scratch/status" "exit status 0, expected 1"
printf '0\n1\n' >"$scratch/status/status"
fails_with "$scratch/status" "does not hold one exit status"
rm "$scratch/status/status"
fails_with "$scratch/status" "does not hold one exit status"

# The recorded screen with one pixel of a colour the screen never shows.
cp -r "$cases/title-screen" "$scratch/colour"
python3 - "$scratch/colour/expected.png" <<'PY'
import struct, sys, zlib
width, height = 320, 200
rows = b"".join(b"\0" + bytes(3 * width) for _ in range(height))
rows = b"\0" + bytes([1, 2, 3]) + rows[4:]
def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
fails_with "$scratch/colour" "(1,2,3) at pixel (0, 0), which is none of the screen's four colours"
echo "runner_test: the runner refuses a wrong exit status and a colour outside the palette"
