#!/usr/bin/env bash
# The window as a module that plix3d loads only for a window run:
#   - a headless run loads no SDL library and not the module;
#   - a window run finds the module beside the program and runs it (with no
#     display: the window's own line, status 2);
#   - installed, the program finds the module in <libdir>/plix3d;
#   - a module that is missing, is no library, or lacks the entry: one line
#     that says why, status 2.
#
#   bash tests/hosts/desktop/window_module_e2e.sh PATH/TO/plix3d PATH/TO/BUILD FIXED/MODULE/DIR
#
# The window runs have DISPLAY and WAYLAND_DISPLAY unset, so no window opens.
set -uo pipefail

binary=$(realpath "${1:?usage: window_module_e2e.sh PATH/TO/plix3d BUILD_DIR MODULE_DIR}")
build=$(realpath "${2:?build folder}")
fixed_dir=${3:?the module folder fixed at build time}
module_name=plix3d-window.so
work=$(mktemp -d /tmp/plix3d-window-module.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "window_module_e2e: FAIL: $*" >&2
    failures=$((failures + 1))
}
note() { echo "window_module_e2e: $*"; }

# Runs plix3d ($1) as a window run with no display, the loader's library
# log in $work/libs, its stderr in $work/err, its status in $status.
window_run() {
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/libs" \
        "$1" >/dev/null 2>"$work/err" || status=$?
    cat "$work"/libs.* >"$work/libs" 2>/dev/null
    rm -f "$work"/libs.*
}

# Exactly one line on stderr, starting with $1, and status 2.
expect_one_line() {
    local what=$1 prefix=$2
    if ((status != 2)); then
        fail "$what: status $status, not 2"
    elif [[ $(wc -l <"$work/err") != 1 || "$(head -c ${#prefix} "$work/err")" != "$prefix" ]]; then
        fail "$what: stderr is not the one line \"$prefix...\": $(cat "$work/err")"
    else
        note "ok: $what: $(cat "$work/err")"
    fi
}

# A headless run: no SDL library, no module, among the libraries loaded.
status=0
LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/headless" \
    "$binary" --headless --pacing queue --stop-after-plays 1 >/dev/null 2>&1 || status=$?
loaded=$(grep -h "calling init:" "$work"/headless.* | sed 's/.*calling init: //')
if ((status != 0)); then
    fail "the headless run ended with status $status"
elif [[ -z "$loaded" ]]; then
    fail "the loader's log of the headless run names no library"
elif grep -qiE "sdl|$module_name" <<<"$loaded"; then
    fail "a headless run loads $(grep -iE "sdl|$module_name" <<<"$loaded" | tr '\n' ' ')"
else
    note "ok: a headless run loads no SDL library ($(wc -l <<<"$loaded") libraries)"
fi
if readelf -d "$binary" | grep NEEDED | grep -qi sdl; then
    fail "plix3d itself links SDL2"
fi

# The built program finds its module beside it.
window_run "$binary"
expect_one_line "a window run with no display" "plix3d: no display found"
if ! grep -q "calling init: $(dirname "$binary")/$module_name" "$work/libs"; then
    fail "the window run did not load the module beside the program"
fi

# Installed: bin/plix3d finds lib.../plix3d/plix3d-window.so.
prefix="$work/prefix"
if cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    installed_module=$(find "$prefix" -name "$module_name")
    if [[ -z "$installed_module" || "$installed_module" != "$prefix"/*/plix3d/"$module_name" ]]; then
        fail "the install puts the module at '${installed_module:-nowhere}', not in <libdir>/plix3d"
    else
        window_run "$prefix/bin/plix3d"
        expect_one_line "an installed window run with no display" "plix3d: no display found"
        loaded_module=$(grep "calling init: .*/$module_name" "$work/libs" | sed 's/.*calling init: //')
        [[ -n "$loaded_module" && "$(realpath "$loaded_module")" == "$installed_module" ]] ||
            fail "the installed program loaded '${loaded_module:-no module}', not $installed_module"
    fi
else
    fail "cmake --install failed: $(tail -3 "$work/install.log")"
fi

# The program alone, in a folder of its own.
mkdir -p "$work/alone"
cp "$binary" "$work/alone/plix3d"
if [[ -e "$fixed_dir/$module_name" ]]; then
    note "skipped: a missing module ($fixed_dir/$module_name is installed on this system)"
else
    window_run "$work/alone/plix3d"
    expect_one_line "no module anywhere" "plix3d: cannot find the window module $module_name"
fi

# A file of that name that is no library: the loader's reason.
echo "not a library" >"$work/alone/$module_name"
window_run "$work/alone/plix3d"
expect_one_line "a module that is no library" "plix3d: cannot load the window module: "
grep -q "$work/alone/$module_name" "$work/err" || fail "the line does not name the module file"

# A library without the entry.
if echo 'extern "C" int plix_something_else() { return 0; }' |
    "${CXX:-c++}" -shared -fPIC -x c++ - -o "$work/alone/$module_name" 2>"$work/cc.err"; then
    window_run "$work/alone/plix3d"
    expect_one_line "a module without the entry" "plix3d: cannot load the window module: "
    grep -q "plix_run_desktop" "$work/err" || fail "the line does not name the missing entry"
else
    note "skipped: a module without the entry (no C++ compiler: $(head -1 "$work/cc.err"))"
fi

if ((failures > 0)); then
    echo "window_module_e2e: $failures check(s) failed" >&2
    exit 1
fi
note "all checks passed"
