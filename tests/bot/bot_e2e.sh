#!/usr/bin/env bash
# Bots in the player's seat, headless: a table of bots (well behaved; exits
# at once; exits mid-run; garbage; too slow; a huge line; never answers;
# ignores its input and floods its output), each run with a trace and a
# recording, checked for its exit status, its one line on standard error
# and its outputs; then the bot's process after the run (none left, also
# when the game is stopped by a signal), the command's quoting, and a bot's
# recorded run replayed without the bot to the same trace.
#
#   bash tests/bot/bot_e2e.sh PATH/TO/plix3d
set -uo pipefail

binary=$(realpath "${1:?usage: bot_e2e.sh PATH/TO/plix3d}")
bots=$(cd "$(dirname "$0")/bots" && pwd)
work=$(mktemp -d /tmp/plix3d-bot.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export PLIX_BOT_TEST=yes
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run NAME ARGS...: plix3d headless with a trace and a recording in NAME.*;
# its exit status in $status, its standard error in NAME.err.
run() {
    local name=$1
    shift
    "$binary" --headless --trace "$name.jsonl" --record "$name.replay" "$@" 2>"$name.err"
    status=$?
}

# Each bot: its command, the options besides, the exit status, the line its
# run ends with on standard error (a grep pattern; empty: no line at all).
table=(
    "well|python3 $bots/steer.py||0|"
    "exits at once|sh -c 'exit 3'||5|^plix3d: the bot exited with status 3 without answering$"
    "exits mid-run|python3 $bots/exits_mid_run.py||5|^plix3d: the bot exited with status 0 without answering$"
    "garbage|sh $bots/garbage.sh||5|^plix3d: the bot answered 'turn left please' is not a key name$"
    "too slow|sh $bots/too_slow.sh|--bot-timeout 0.2|5|^plix3d: the bot did not answer within 0.2 s$"
    "huge line|python3 $bots/huge_line.py||5|^plix3d: the bot sent a line of more than 4096 bytes, starting 'Insxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'...$"
    "never answers|sh $bots/never_answers.sh|--bot-timeout 0.3|5|^plix3d: the bot did not answer within 0.3 s$"
    "floods|sh $bots/floods.sh|--bot-timeout 0.5|0|"
)
for row in "${table[@]}"; do
    IFS='|' read -r name command extra want line <<<"$row"
    file=${name// /_}
    # shellcheck disable=SC2086
    PIDFILE="$work/$file.pid" run "$file" --bot "$command" $extra
    if [[ $status != "$want" ]]; then
        fail "$name: exit status $status, not $want: $(cat "$file.err")"
        continue
    fi
    plix_lines=$(grep -c '^plix3d:' "$file.err")
    if [[ -z $line ]]; then
        ((plix_lines == 0)) || fail "$name: lines on stderr: $(cat "$file.err")"
    else
        ((plix_lines == 1)) || fail "$name: not one line of plix3d's: $(cat "$file.err")"
        grep -q -- "$line" "$file.err" || fail "$name: stderr $(cat "$file.err"), not $line"
    fi
    # The outputs are written up to where the run ended: the trace is whole
    # JSON lines and the recording replays without the bot to the same trace.
    [[ -s $file.jsonl && -s $file.replay ]] || fail "$name: no trace or no recording"
    if ! "$binary" --headless --replay "$file.replay" --trace "$file.again.jsonl" 2>"$file.again.err"; then
        fail "$name: its recording does not replay: $(cat "$file.again.err")"
    elif ! cmp -s "$file.jsonl" "$file.again.jsonl"; then
        fail "$name: its recording replays to another trace"
    fi
    # No bot process is left behind.
    if [[ -s $file.pid ]] && kill -0 "$(cat "$file.pid")" 2>/dev/null; then
        fail "$name: the bot's process $(cat "$file.pid") outlived the run"
    fi
done

# The well-behaved bot played a whole match, the lines it was sent were
# compact, and its run is the same every time.
grep -q '"ev":"round"' well.jsonl || fail "well: no round was played"
grep -q '"ev":"end"' well.jsonl || fail "well: the run did not end at the bot's Esc"
LOG=$work/lines.log "$binary" --headless --bot "python3 $bots/steer.py" --trace well2.jsonl 2>well2.err
cmp -s well.jsonl well2.jsonl || fail "well: two runs of the same bot differ"
awk '$1 == "step" && $2 > 300 { print }' lines.log | grep -q . &&
    fail "well: a step line longer than 300 bytes: $(awk '$1 == "step" && $2 > 300' lines.log | head -1)"
awk '$1 == "round" && $2 > 1000 { print }' lines.log | grep -q . && fail "well: a round line over 1000 bytes"
grep -q '^step' lines.log || fail "well: no step line was logged"

# A run that ended on the bot's fault ended at its decision: its trace ends
# there, after the rounds already played.
grep -q '"ev":"round"' exits_mid-run.jsonl || fail "exits mid-run: its trace lost the round"

# The bot's standard error passes through.
grep -q '^garbage.sh: answering nonsense$' garbage.err || fail "garbage: the bot's stderr was lost"

# A command that cannot run, or is quoted wrong, is refused before anything
# is made (exit status 2); a pipeline goes through sh -c.
"$binary" --headless --bot "'$work/no such bot'" --trace none.jsonl 2>none.err
status=$?
[[ $status == 2 ]] || fail "a missing bot: exit status $status, not 2"
grep -q "^plix3d: --bot cannot run '$work/no such bot': No such file or directory$" none.err ||
    fail "a missing bot: $(cat none.err)"
[[ ! -e none.jsonl ]] || fail "a missing bot: the trace was made"
"$binary" --headless --bot "python3 'unclosed" 2>quote.err
status=$?
[[ $status == 2 ]] || fail "an unclosed quote: exit status $status, not 2"
grep -q "^plix3d: --bot: a ' quote is not closed$" quote.err || fail "an unclosed quote: $(cat quote.err)"
"$binary" --headless --bot "sh -c 'cat | python3 \"$bots/steer.py\"'" --trace piped.jsonl 2>piped.err
status=$?
[[ $status == 0 ]] || fail "a pipeline: exit status $status: $(cat piped.err)"
cmp -s well.jsonl piped.jsonl || fail "a pipeline: another run than the plain command's"

# Stopped by a signal, the game leaves no bot behind.
PIDFILE=$work/signal.pid "$binary" --headless --bot "sh $bots/never_answers.sh" \
    --bot-timeout 60 --trace signal.jsonl 2>signal.err &
game=$!
for _ in $(seq 100); do
    [[ -s signal.pid ]] && break
    sleep 0.05
done
sleep 0.1
kill -TERM "$game"
wait "$game"
status=$?
[[ $status == 143 ]] || fail "SIGTERM: exit status $status, not 143"
[[ ! -e signal.jsonl ]] || fail "SIGTERM: the trace was left behind"
bot=$(cat signal.pid 2>/dev/null)
for _ in $(seq 40); do
    kill -0 "$bot" 2>/dev/null || break
    sleep 0.05
done
if [[ -z $bot ]] || kill -0 "$bot" 2>/dev/null; then
    fail "SIGTERM: the bot's process '$bot' outlived the game"
fi

if ((failures > 0)); then
    echo "bot_e2e: $failures failure(s)"
    exit 1
fi
echo "bot_e2e: all passed"
