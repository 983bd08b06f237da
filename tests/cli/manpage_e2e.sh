#!/usr/bin/env bash
# The manual page plix3d(6) against --help, both made from the one option
# table: man renders the page without a warning, and every option of --help
# is an item of the page with its value and its help text, word for word;
# so is every heading of --help. At 80 columns no line breaks inside a word
# (a name such as $XDG_CONFIG_HOME or --laptop-keys is read and copied whole)
# or runs past the width; the page has a manual page's sections, names only
# options that exist, and its settings file is where the program writes it.
#
#   bash tests/cli/manpage_e2e.sh PATH/TO/plix3d PATH/TO/make_manpage
set -uo pipefail

binary=${1:?usage: manpage_e2e.sh PATH/TO/plix3d PATH/TO/make_manpage}
tool=${2:?the make_manpage tool}
# The runs below start in a folder of their own.
binary=$(realpath -- "$binary")
work=$(mktemp -d /tmp/plix3d-manpage.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "manpage_e2e: FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! command -v man >/dev/null; then
    echo "manpage_e2e: man is not installed (bash tools/install-deps.sh --tests)" >&2
    exit 1
fi
"$tool" 1.0.0 "$work/plix3d.6" || fail "make_manpage failed with status $?"
"$binary" --help >"$work/help" || fail "plix3d --help failed with status $?"

# Rendered at 80 columns as a reader sees it (the warnings of groff and of
# man on stderr), and on lines wide enough that every paragraph is one line,
# with runs of blanks made one, for the word-for-word comparison.
MANWIDTH=80 man --warnings -l "$work/plix3d.6" >"$work/page80" 2>"$work/warnings"
[[ -s "$work/warnings" ]] && fail "man warns: $(head -5 "$work/warnings")"
grep -q -- "--help" "$work/page80" || fail "the rendered page lists no --help"
MANWIDTH=2000 man -l "$work/plix3d.6" 2>/dev/null | sed 's/^ *//; s/  */ /g' >"$work/page"

# --help's options: "  NAME [HINT]", padded to column 26 and followed by
# the first help line, or alone on its line when longer; the text goes on
# in column 27 of the next lines. Prints "head<TAB>text" for each option,
# and "=heading" for each heading.
awk '
    function flush() { if (head != "") print head "\t" text; head = ""; text = "" }
    /^  -/ {
        flush()
        if (length($0) > 26 && substr($0, 26, 1) == " " && substr($0, 27, 1) != " ") {
            head = substr($0, 3, 24); text = substr($0, 27)
        } else {
            head = substr($0, 3)
        }
        sub(/ +$/, "", head)
        next
    }
    /^                          [^ ]/ && head != "" {
        line = substr($0, 27); text = (text == "" ? line : text " " line); next
    }
    { flush() }
    /^[A-Z].*:$/ { print "=" substr($0, 1, length($0) - 1) }
    END { flush() }
' "$work/help" >"$work/options"

options=0
while IFS=$'\t' read -r head text; do
    if [[ "$head" == =* ]]; then
        grep -qxF -- "${head#=}" "$work/page" || fail "the page has no heading '${head#=}'"
        continue
    fi
    options=$((options + 1))
    # An item's tag and its text are one line when the tag is short.
    if ! grep -qxF -- "$head" "$work/page" && ! grep -qxF -- "$head $text" "$work/page"; then
        fail "the page has no item '$head'"
    elif ! grep -qF -- "$text" "$work/page"; then
        fail "the page's text of '$head' is not --help's: '$text'"
    fi
done <"$work/options"
((options >= 2)) || fail "read only $options options from --help"
for text in "PC key names" "Exit status:"; do
    grep -qF -- "$(grep -m1 -F -- "$text" "$work/help")" "$work/page" ||
        fail "the page lacks --help's '$text' paragraph"
done

# A line that ends in a hyphen right after a letter or digit breaks a word
# there: groff's own hyphenation (U+2010 in UTF-8, '-' or a soft hyphen in
# other encodings), or a break at a hyphen of the word itself. A dash alone
# ("Left, Right, - and =") may end a line.
split_words() {
    grep -nE '[[:alnum:]](-|‐|­)$' "$1"
}
# The check itself, on a paragraph that roff breaks inside words at 80
# columns when nothing keeps it from doing so.
{
    echo '.TH FIXTURE 6'
    echo '.SH TEST'
    for n in $(seq 40 60); do
        printf '.PP\n%s --laptop-keys and $XDG_CONFIG_HOME/plix3d/plix3d.ini differences\n' \
            "$(printf 'word %.0s' $(seq 1 $((n / 5))))"
    done
} >"$work/fixture.6"
MANWIDTH=80 man -l "$work/fixture.6" >"$work/fixture80" 2>/dev/null
split_words "$work/fixture80" >/dev/null ||
    fail "the split-word check finds no split in a page that has them"
if split_words "$work/page80" >"$work/split"; then
    fail "lines at 80 columns end inside a word: $(head -3 "$work/split" | tr '\n' ' ')"
fi
width=$(wc -L <"$work/page80")
((width <= 80)) || fail "a line at 80 columns is $width wide: $(awk 'length > 80' "$work/page80" | head -1)"

# The sections of a game's manual page, in this order.
sections=(NAME SYNOPSIS DESCRIPTION "HOW TO PLAY" OPTIONS "KEY NAMES" "EXIT STATUS"
    ENVIRONMENT FILES "SEE ALSO")
grep -E '^[A-Z][A-Z ]*$' "$work/page80" >"$work/sections"
printf '%s\n' "${sections[@]}" | cmp -s - "$work/sections" ||
    fail "the page's sections are $(tr '\n' ',' <"$work/sections"), not $(printf '%s,' "${sections[@]}")"
for text in "Beginners, Average or Suicidal" "three lost rounds in a row" "push space bar" \
    XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME HOME SDL_RENDER_DRIVER SDL_AUDIODRIVER \
    WAYLAND_DISPLAY "not an absolute path is ignored" "plix3d/window.ini" "plix3d/replays/" \
    "~/Pictures/plix3d/"; do
    grep -qiF -- "$text" "$work/page" || fail "the page does not say '$text'"
done

# Every option the page names is an option of --help.
grep -oE -- '--[a-z][a-z0-9-]*[a-z0-9]' "$work/page" | sort -u >"$work/named"
while read -r option; do
    grep -qE -- "^  $option( |\$)" "$work/help" || fail "the page names $option, which --help has not"
done <"$work/named"

# The settings file is where FILES says: under $XDG_CONFIG_HOME, and under
# HOME when XDG_CONFIG_HOME is relative (which is ignored).
sed -n '/^FILES$/,/^SEE ALSO$/p' "$work/page" >"$work/files"
by_variable=$(grep -m1 -oE '^\$XDG_CONFIG_HOME/[^ ]+\.ini' "$work/files")
by_default=$(grep -m1 -oE 'By default ~/[^ ]+\.ini' "$work/files")
by_default=${by_default#By default }
if [[ -z "$by_variable" || -z "$by_default" ]]; then
    fail "FILES names no settings file: '$by_variable', '$by_default'"
else
    mkdir -p "$work/run/home" "$work/run/config"
    (cd "$work/run" && HOME="$work/run/home" XDG_CONFIG_HOME="$work/run/config" \
        "$binary" --write-config) >"$work/write" 2>&1
    if grep -q "has no window" "$work/write"; then
        echo "manpage_e2e: a build without a window writes no settings; not checked"
    else
        [[ -f "$work/run/config/${by_variable#\$XDG_CONFIG_HOME/}" ]] ||
            fail "--write-config wrote no ${by_variable}: $(cat "$work/write")"
        (cd "$work/run" && HOME="$work/run/home" XDG_CONFIG_HOME=relative \
            "$binary" --write-config) >"$work/write" 2>&1
        [[ -f "$work/run/home/${by_default#\~/}" && ! -e "$work/run/relative" ]] ||
            fail "with a relative XDG_CONFIG_HOME, --write-config wrote no ${by_default}: $(cat "$work/write")"
    fi
fi

if ((failures > 0)); then
    echo "manpage_e2e: $failures check(s) failed" >&2
    exit 1
fi
echo "manpage_e2e: $options options, all in the page with --help's words; no warnings," \
    "no word broken at 80 columns"
