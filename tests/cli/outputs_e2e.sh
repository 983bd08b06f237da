#!/usr/bin/env bash
# The program's output files end to end: plix3d itself with devices, links,
# descriptors, clashing outputs, permissions and signals, and the exit status
# and the line of each. Every file is in a scratch folder of the test's own,
# device nodes included (made with mknod): the system's /dev is never written.
#
#   bash tests/cli/outputs_e2e.sh PATH/TO/plix3d
#
# Cases needing root (device nodes) or an unprivileged user (a read-only
# file) are skipped, and said so, where they cannot be set up.
set -uo pipefail

binary=$(realpath "${1:?usage: outputs_e2e.sh PATH/TO/plix3d}")
work=$(mktemp -d /tmp/plix3d-outputs.XXXXXX)
chmod 0777 "$work"
trap 'rm -rf "$work"' EXIT
# Relative names (a faulty binary's "-") land in the scratch folder.
cd "$work" || exit 1
failures=0

fail() {
    echo "outputs_e2e: FAIL: $*" >&2
    failures=$((failures + 1))
}
note() { echo "outputs_e2e: $*"; }

# A fresh case folder; its path in $d.
fresh() {
    d="$work/$1"
    rm -rf "$d"
    mkdir -p "$d"
    chmod 0777 "$d"
}

# run OPTIONS...: plix3d --headless with them; status in $status, stderr in $err.
run() {
    timeout 20 "$binary" --headless "$@" >"$work/stdout" 2>"$work/stderr"
    status=$?
    err=$(cat "$work/stderr")
}

# expect NAME STATUS LINE: the last run's status and its one line of stderr.
expect() {
    [[ $status == "$2" ]] || fail "$1: exit status $status, not $2 ($err)"
    [[ "$err" == "$3" ]] || fail "$1: stderr is '$err', not '$3'"
}

devices=no
fresh dev && mknod "$d/null" c 1 3 2>/dev/null && mknod "$d/full" c 1 7 2>/dev/null && devices=yes

# ---- Refused before the run: clashes (2), outputs that cannot be opened (3). ----
fresh refused
printf '@5 Esc\n' >"$d/keys"
mkdir "$d/folder"
ln -s same "$d/link"
# name|status|stderr|options (split on blanks; $d expanded)
while IFS='|' read -r name want line options; do
    [[ -z "$name" ]] && continue
    eval "words=($options)"
    run --keys "$d/keys" "${words[@]}"
    expect "$name" "$want" "$(eval "echo \"$line\"")"
    [[ $(ls -A "$d" | tr '\n' ' ') == "folder keys link " ]] || fail "$name: files made: $(ls -A "$d")"
    [[ $(cat "$d/keys") == "@5 Esc" ]] || fail "$name: the key script changed"
done <<'CASES'
two outputs, one file|2|plix3d: --trace and --wav name the same file ('$d/same'); each output needs a file of its own|--trace "$d/same" --wav "$d/same"
a link and its target|2|plix3d: --trace and --screenshot name the same file ('$d/link', '$d/same'); each output needs a file of its own|--trace "$d/link" --screenshot "$d/same"
standard output twice|2|plix3d: --trace and --wav name the same file (standard output); each output needs a file of its own|--trace - --wav -
an output on the key script|2|plix3d: --trace names the key script ('$d/keys'); it would be lost|--trace "$d/keys"
a folder|3|plix3d: cannot write '$d/folder': it is a directory|--trace "$d/folder" --screenshot "$d/s.png"
a kernel file|3|plix3d: cannot write '/proc/version': it is replaced through a new file made beside it, and its folder '/proc' lets none be made (No such file or directory): that folder must be writable|--screenshot "$d/s.png" --trace /proc/version
no such folder|3|plix3d: cannot write '$d/none/w.wav': No such file or directory|--wav "$d/none/w.wav"
CASES
note "ok: clashing outputs exit 2, outputs that cannot be opened exit 3, before anything is made"

# ---- Devices are written into; a full one is named, the other outputs kept. ----
if [[ $devices == yes ]]; then
    fresh devices
    mknod "$d/null" c 1 3 && mknod "$d/full" c 1 7
    run --stop-after-plays 5 --trace "$d/null" --wav "$d/full" --screenshot "$d/s.png"
    expect "a full device" 3 "plix3d: cannot write '$d/full': No space left on device"
    [[ -c "$d/null" && -c "$d/full" ]] || fail "a device node was replaced: $(ls -l "$d")"
    [[ $(head -c 8 "$d/s.png" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] ||
        fail "the screenshot beside a full device was not kept"
    [[ $(ls -A "$d" | tr '\n' ' ') == "full null s.png " ]] || fail "files left: $(ls -A "$d")"
    for option in --help --version; do
        "$binary" "$option" >"$d/full" 2>"$work/stderr"
        status=$? err=$(cat "$work/stderr")
        expect "$option into a full device" 3 "plix3d: cannot write standard output: No space left on device"
    done
    note "ok: devices are written into, never replaced; a full one gives exit 3 and its name"
else
    note "skipped: device nodes (mknod needs root)"
fi

# ---- Standard output and named descriptors are the open file itself. ----
# /dev/stdout and /dev/fd/N are named only inside a /dev of the test's own
# (a private mount namespace), so that a faulty binary could replace nothing
# of the system's; where none can be made, /proc/self/fd/N stands in.
own_dev() {
    unshare -m --propagation private bash -c 'mount -t tmpfs plix3d-test /dev &&
        ln -s /proc/self/fd /dev/fd && ln -s /proc/self/fd/1 /dev/stdout &&
        ln -s /proc/self/fd/2 /dev/stderr && exec "$@"' own-dev "$@"
}
stdout_name=/proc/self/fd/1 fd3_name=/proc/self/fd/3 runner=()
if own_dev true 2>/dev/null; then
    stdout_name=/dev/stdout fd3_name=/dev/fd/3 runner=(own_dev)
fi
fresh descriptors
run --stop-after-plays 20 --trace "$d/trace" --wav "$d/wav"
[[ $status == 0 ]] || fail "the reference run: exit status $status ($err)"
"$binary" --headless --stop-after-plays 20 --trace - --wav "$d/wav2" >"$d/stdout-trace" 2>/dev/null
cmp -s "$d/trace" "$d/stdout-trace" || fail "--trace - does not write the trace on standard output"
: >"$d/shell-file"
inode=$(stat -c %i "$d/shell-file")
"${runner[@]}" "$binary" --headless --stop-after-plays 20 --wav "$stdout_name" >"$d/shell-file" 2>/dev/null
cmp -s "$d/wav" "$d/shell-file" || fail "--wav $stdout_name into a file is not the WAV file, sizes and all"
[[ $(stat -c %i "$d/shell-file") == "$inode" ]] || fail "--wav $stdout_name replaced the shell's file"
"${runner[@]}" "$binary" --headless --stop-after-plays 20 --trace "$fd3_name" 3>"$d/fd3" 2>/dev/null
cmp -s "$d/trace" "$d/fd3" || fail "--trace $fd3_name does not write into descriptor 3"
# Into a pipe the WAV header cannot be filled in: it says "unknown length".
"$binary" --headless --stop-after-plays 20 --wav - 2>/dev/null | cat >"$d/piped"
[[ $(head -c 8 "$d/piped" | od -An -tx1 | tr -d ' ') == 52494646ffffffff ]] ||
    fail "a WAV into a pipe does not say unknown length"
cmp -s <(tail -c +45 "$d/wav") <(tail -c +45 "$d/piped") || fail "the piped WAV's samples differ"
note "ok: -, $stdout_name and $fd3_name write into the open file, never replace it"

# ---- Links are followed, modes kept, long names fit. ----
fresh files
printf 'old' >"$d/real"
chmod 0640 "$d/real"
ln -s real "$d/link"
long=$(printf 'n%.0s' $(seq 250))
run --stop-after-plays 5 --trace "$d/link" --screenshot "$d/$long"
[[ $status == 0 ]] || fail "link and long name: exit status $status ($err)"
[[ -L "$d/link" && $(head -c 15 "$d/real") == '{"ev":"start","' ]] || fail "the link was not followed"
[[ $(stat -c %a "$d/real") == 640 ]] || fail "the replaced file's mode is $(stat -c %a "$d/real"), not 640"
[[ -s "$d/$long" ]] || fail "a 250-character file name was not written"
[[ $(ls -A "$d" | wc -l) == 3 ]] || fail "files left: $(ls -A "$d")"
note "ok: a symlink's target is written, its mode kept, a 250-character name fits"

# ---- A file the user may not write is refused, never replaced. ----
if [[ $(id -u) == 0 ]] && setpriv --reuid nobody --regid nogroup --clear-groups true 2>/dev/null; then
    fresh readonly
    printf 'old' >"$d/ro"
    chmod 0444 "$d/ro"
    setpriv --reuid nobody --regid nogroup --clear-groups \
        "$binary" --headless --stop-after-plays 5 --trace "$d/ro" 2>"$work/stderr"
    status=$? err=$(cat "$work/stderr")
    expect "a read-only file" 3 "plix3d: cannot write '$d/ro': Permission denied"
    [[ $(cat "$d/ro") == old && $(stat -c %a "$d/ro") == 444 && $(ls -A "$d") == ro ]] ||
        fail "the read-only file was touched: $(ls -lA "$d")"
    note "ok: a read-only file is refused with the system's reason"
else
    note "skipped: the read-only file (needs root to run as nobody)"
fi

# ---- A signal ends the run with 128 + its number and leaves no output. ----
fresh signals
printf 'old' >"$d/trace"
for signal in INT TERM HUP; do
    # A demo without a stop runs on; the signal's own action, whatever the shell's.
    env --default-signal="$signal" "$binary" --headless --pacing queue \
        --trace "$d/trace" --wav "$d/wav" 2>/dev/null &
    pid=$!
    for _ in $(seq 100); do
        [[ $(ls -A "$d" | wc -l) -ge 3 ]] && break
        sleep 0.05
    done
    sleep 0.2
    kill -s "$signal" "$pid"
    wait "$pid"
    status=$?
    number=$(kill -l "$signal")
    [[ $status == $((128 + number)) ]] || fail "SIG$signal: exit status $status, not $((128 + number))"
    [[ $(ls -A "$d") == trace && $(cat "$d/trace") == old ]] || fail "SIG$signal left: $(ls -A "$d")"
done
note "ok: SIGINT, SIGTERM and SIGHUP end a run with 128 + the signal, no output written"

if ((failures > 0)); then
    echo "outputs_e2e: $failures check(s) failed" >&2
    exit 1
fi
note "all checks passed"
