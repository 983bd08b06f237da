#!/usr/bin/env bash
# Checks the house rules of src/ on every quoted #include, and that only
# src/main.cpp has a main():
#   - every include names its folder from src/ ("machine/screen.hpp");
#   - machine/ (the emulated PC) includes only machine/;
#   - shared/ (the facts the hosts and the program share: the screen's
#     shape, the pacing modes, the presets, quoting, an option's
#     description) includes machine/ and shared/ only;
#   - media/ (the file formats) includes machine/, shared/ and media/ only;
#   - files/ (the file system: reading, writing, the run's outputs, the
#     player's folders) includes machine/, shared/, media/byte_sink.hpp and
#     files/ only;
#   - game/ includes only machine/ and game/;
#   - replay/ (recording and replaying a run, the run config and report a
#     host is given and gives back) includes machine/, shared/, media/,
#     game/program.hpp and replay/;
#   - game/arena/ stays out of the match flow: it includes machine/,
#     game/arena/, game/game_state.hpp, game/level.hpp, game/sound_table.hpp;
#   - a host includes machine/, media/, replay/, files/, shared/, game/program.hpp
#     (the one program entry), its own folder and hosts/realtime/: never
#     cli/, never another host;
#   - agent/ (the step interface for programs that play) includes
#     machine/, shared/, media/, replay/, game/program.hpp,
#     game/game_state.hpp and agent/ only; no host and not cli/ include it;
#   - python/ (the Python module over the step interface) includes agent/
#     and python/ only;
#   - bot/ (the line protocol for bots and the bot's process) includes
#     machine/, shared/, game/program.hpp, game/game_state.hpp,
#     game/arena/racer.hpp and bot/ only; only main.cpp includes it;
#   - only src/main.cpp and src/web_main.cpp include hosts/ or cli/ from
#     outside them (cli/ includes no host).
# Prints each offence as `file:line: include  (rule)`; exits 1 if there is one.
#
#   tools/check-includes.sh [SRC_DIR]     (default: src)
set -euo pipefail
cd "$(dirname "$0")/.."
src=${1:-src}
if [[ ! -d "$src" ]]; then
    echo "check-includes: $src is not a folder" >&2
    exit 2
fi

offences=0
offence() {
    echo "$1: $2  ($3)"
    offences=$((offences + 1))
}

# The rule a file (path below src/) breaks by including `target`, or nothing.
broken_rule() {
    local file=$1 target=$2
    case "$target" in
        machine/* | media/* | game/* | replay/* | files/* | shared/* | cli/* | agent/* | python/* | bot/* | \
            hosts/realtime/* | hosts/desktop/* | hosts/headless/* | hosts/web/*) ;;
        *)
            echo "an include names its folder from src/"
            return
            ;;
    esac
    case "$file" in
        main.cpp | web_main.cpp) ;;
        machine/*)
            case "$target" in
                machine/*) ;;
                *) echo "machine/ includes only machine/" ;;
            esac
            ;;
        shared/*)
            case "$target" in
                machine/* | shared/*) ;;
                *) echo "shared/ includes machine/ and shared/ only" ;;
            esac
            ;;
        media/*)
            case "$target" in
                machine/* | shared/* | media/*) ;;
                *) echo "media/ includes machine/, shared/ and media/ only" ;;
            esac
            ;;
        files/*)
            case "$target" in
                machine/* | shared/* | media/byte_sink.hpp | files/*) ;;
                *) echo "files/ includes machine/, shared/, media/byte_sink.hpp and files/ only" ;;
            esac
            ;;
        game/arena/*)
            case "$target" in
                machine/* | game/arena/* | game/game_state.hpp | game/level.hpp | game/sound_table.hpp) ;;
                *) echo "game/arena/ includes machine/, game/arena/, game/game_state.hpp, game/level.hpp, game/sound_table.hpp only" ;;
            esac
            ;;
        game/*)
            case "$target" in
                machine/* | game/*) ;;
                *) echo "game/ includes only machine/ and game/" ;;
            esac
            ;;
        replay/*)
            case "$target" in
                machine/* | shared/* | media/* | game/program.hpp | replay/*) ;;
                *) echo "replay/ includes machine/, shared/, media/, game/program.hpp and replay/ only" ;;
            esac
            ;;
        agent/*)
            case "$target" in
                machine/* | shared/* | media/* | replay/* | game/program.hpp | game/game_state.hpp | agent/*) ;;
                *) echo "agent/ includes machine/, shared/, media/, replay/, game/program.hpp, game/game_state.hpp and agent/ only" ;;
            esac
            ;;
        python/*)
            case "$target" in
                agent/* | python/*) ;;
                *) echo "python/ includes agent/ and python/ only" ;;
            esac
            ;;
        bot/*)
            case "$target" in
                machine/* | shared/* | game/program.hpp | game/game_state.hpp | game/arena/racer.hpp | bot/*) ;;
                *) echo "bot/ includes machine/, shared/, game/program.hpp, game/game_state.hpp, game/arena/racer.hpp and bot/ only" ;;
            esac
            ;;
        hosts/*)
            local own=${file#hosts/}
            own=hosts/${own%%/*}/
            case "$target" in
                machine/* | media/* | replay/* | files/* | shared/* | game/program.hpp | "$own"* | \
                    hosts/realtime/*) ;;
                cli/*) echo "a host never includes cli/: only main.cpp and web_main.cpp do" ;;
                agent/*) echo "a host never includes agent/: a program that plays links it" ;;
                bot/*) echo "a host never includes bot/: main.cpp hands a host the bot's seat" ;;
                hosts/*) echo "a host includes no other host but hosts/realtime/" ;;
                game/*) echo "game/program.hpp is the only game header a host includes" ;;
            esac
            ;;
        cli/*)
            case "$target" in
                hosts/*) echo "only main.cpp and web_main.cpp include hosts/" ;;
                agent/*) echo "cli/ never includes agent/: a program that plays links it" ;;
                bot/*) echo "cli/ never includes bot/: main.cpp starts the bot" ;;
            esac
            ;;
        *) echo "a source of src/ lives in a room (or is main.cpp, web_main.cpp)" ;;
    esac
}

while IFS= read -r hit; do
    # hit: src/FILE:LINE:#include "TARGET"
    location=${hit%%:#*}
    location=${location%%:[[:space:]]*}
    file=${location%:*}
    target=$(sed -n 's/^[^"]*"\([^"]*\)".*/\1/p' <<<"${hit#"$location":}")
    rule=$(broken_rule "${file#"$src"/}" "$target")
    if [[ -n "$rule" ]]; then
        offence "$location" "#include \"$target\"" "$rule"
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src" --include='*.cpp' --include='*.hpp' | sort -t: -k1,1 -k2,2n)

# The program has one entry; the browser's (web_main.cpp) is called by its page.
while IFS= read -r hit; do
    location=$(cut -d: -f1,2 <<<"$hit")
    [[ "${location%:*}" == "$src/main.cpp" ]] && continue
    offence "$location" "$(cut -d: -f3- <<<"$hit" | sed 's/^[[:space:]]*//')" "only src/main.cpp has a main()"
done < <(grep -rnE '(^|[^[:alnum:]_.>:])main[[:space:]]*\(' "$src" --include='*.cpp' --include='*.hpp' |
    grep -vE '^[^:]*:[0-9]+:[[:space:]]*(//|\*)' || true)

if ((offences > 0)); then
    echo "check-includes: ${offences} offence(s) against the include rules of $src/" >&2
    exit 1
fi
