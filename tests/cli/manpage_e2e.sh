#!/usr/bin/env bash
# The manual page plix3d(6) against --help, both made from the one option
# table: man renders the page without a warning, and every option of --help
# is an item of the page with its value and its help text, word for word;
# so is every heading of --help.
#
#   bash tests/cli/manpage_e2e.sh PATH/TO/plix3d PATH/TO/make_manpage
set -uo pipefail

binary=${1:?usage: manpage_e2e.sh PATH/TO/plix3d PATH/TO/make_manpage}
tool=${2:?the make_manpage tool}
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

if ((failures > 0)); then
    echo "manpage_e2e: $failures check(s) failed" >&2
    exit 1
fi
echo "manpage_e2e: $options options, all in the page with --help's words; no warnings"
