#!/usr/bin/env bash
# Bots in the player's seat in the window, as a player watches them: plix3d
# under Xvfb with xdotool.
#   - a well-behaved bot plays the round at the game's pace (its turns are
#     in the recording); a key the player presses takes the seat back (the
#     note in the title and on the picture, the bot's process gone), and
#     from then on the player's keys act;
#   - the run, recorded, replays headless to its own trace (ticks and ms aside);
#   - a bot that exits mid-run says so in one line on standard error and on
#     the picture, and the game goes on with the player in the seat: the
#     player's Space starts the next round, Esc ends the game with status 0;
#   - a bot slower than the frames costs the game no pace: the window never
#     waits for it longer than a frame.
#
#   bash tests/bot/window_e2e.sh [PATH/TO/plix3d [SHOT_FOLDER]]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bots="$here/bots"
e2e_name=bot_window_e2e
e2e_tools=(xdotool import)
e2e_screen=1280x1024x24
# shellcheck source=../support/window_e2e.sh
source "$here/../support/window_e2e.sh" "$@"
export PLIX_BOT_TEST=yes

count() { grep -c -E "$1" "$2" 2>/dev/null || true; }
count_at_least() { (($(count "$1" "$trace") >= $2)); }
key() { xdotool key --delay 60 --window "$window" "$@"; }
shot() { import -window "$window" "$1" 2>/dev/null || fail "no picture of the window for $1"; }
# The bot's process, a child of the game's, running (not a zombie left for
# the run's end to wait for).
bot_alive() { ps -o stat= --ppid "$game_pid" | grep -q -v '^Z'; }
bot_gone() { ! bot_alive; }

# start NAME OPTIONS...: the game in its window, with a trace and a recording.
start() {
    trace="$work/$1.jsonl"
    replay="$work/$1.replay"
    game_stderr="$work/$1.stderr"
    shift
    "$binary" --trace "$trace" --record "$replay" "$@" 2>"$game_stderr" &
    game_pid=$!
    window=
    waiting_for="no game window" wait_until 10 window_found
    xdotool windowactivate --sync "$window" 2>/dev/null || true
}
# leave: Esc until the game ends (from a round, its wait, the match's end
# and the title alike).
leave() {
    local tries
    for tries in 1 2 3 4 5 6 7 8; do
        kill -0 "$game_pid" 2>/dev/null || return 0
        key Escape 2>/dev/null
        sleep 0.5
    done
}
finish() {
    wait "$game_pid"
    status=$?
    game_pid=
    ((status == ${1:-0})) || fail "the game ended with status $status ($(cat "$game_stderr"))"
}

# ---- A well-behaved bot plays; the player's key takes the seat. ----
start steer --scale 2 --bot "python3 $bots/steer.py"
waiting_for="the bot's level" wait_until 10 count_at_least '"ev":"round"' 1
bot_alive || fail "no bot process beside the game"
# The bot steers on while the player watches: two seconds of frames.
before=$(count '"ev":"play"' "$trace")
sleep 2
(($(count '"ev":"play"' "$trace") >= before + 20)) ||
    fail "the round did not go on at the game's pace with the bot ($before, then $(count '"ev":"play"' "$trace") Plays)"
grep -q '"ev":"crash","tick":[0-9]*,"racer":0' "$trace" && fail "the bot's racer crashed within two seconds"
key Insert
waiting_for="the note that the player has the seat" wait_until 5 title_has "the player has the seat"
shot "$shots/seat-taken.png"
waiting_for="the bot to end on its closed input" wait_until 5 bot_gone
# The player's own keys now: fast walls (which the bot never presses), then
# out of the game, from the round (or its end) and from the title.
key F10
sleep 0.5
leave
finish 0
[[ -s "$game_stderr" ]] && grep -v "audio driver 'dummy'" "$game_stderr" | grep -q . &&
    fail "a well-behaved bot's run said: $(cat "$game_stderr")"
turns=$(grep -c -E '^key [0-9]+ (Ins|Del) ' "$replay")
((turns >= 1)) || fail "the bot turned no racer: $(head -20 "$replay")"
grep -q -E '^key [0-9]+ F10 ' "$replay" || fail "the player's F10 after the seat was taken is not in the recording"

# The window's run with the bot replays headless, without it, to its own trace.
"$binary" --headless --replay "$replay" --trace "$work/replayed.jsonl" 2>"$work/replayed.stderr" ||
    fail "the bot's window run does not replay: $(cat "$work/replayed.stderr")"
strip() { sed -E 's/,"tick":[0-9]+//; s/,"ms":[0-9]+//' "$1"; }
cmp -s <(strip "$trace") <(strip "$work/replayed.jsonl") ||
    fail "the replay's trace is not the window's: $(diff <(strip "$trace") <(strip "$work/replayed.jsonl") | head -4)"

# ---- A bot that exits mid-run: one line, and the player plays on. ----
ANSWERS=15 start exits --scale 2 --bot "python3 $bots/exits_mid_run.py"
waiting_for="the bot's exit said" wait_until 10 title_has "the player has the seat"
shot "$shots/bot-exited.png"
lines=$(grep -v "audio driver 'dummy'" "$game_stderr")
[[ "$lines" == "plix3d: the bot exited with status 0 without answering (the player has the seat)" ]] ||
    fail "the bot's exit was said as: $lines"
waiting_for="the bot's process to be waited for" wait_until 5 bot_gone
# Straight on, the player's racer meets a wall: the round's wait, then the
# player's Space starts the next round.
waiting_for="the round's wait" wait_until 30 title_has "Space"
rounds=$(count '"ev":"round"' "$trace")
key space
waiting_for="the player's next round" wait_until 10 count_at_least '"ev":"round"' $((rounds + 1))
kill -0 "$game_pid" 2>/dev/null || fail "the game ended after the bot did"
leave
finish 0

# ---- A bot slower than the frames: the game keeps its pace. ----
start slow --scale 2 --bot "sh $bots/too_slow.sh"
waiting_for="the slow bot's level" wait_until 10 count_at_least '"ev":"round"' 1
before=$(count '"ev":"play"' "$trace")
sleep 2
(($(count '"ev":"play"' "$trace") >= before + 20)) ||
    fail "the window waited for the slow bot ($before, then $(count '"ev":"play"' "$trace") Plays in 2 s)"
leave
finish 0
note "ok"
