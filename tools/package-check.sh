#!/usr/bin/env bash
# The Debian packages, built and checked as a player's machine gets them:
#   - built by CPack from the package preset, warnings as errors: plix3d,
#     the game, and python3-plix3d, its Python module;
#   - lintian finds no error in either (its warnings and notes are listed);
#   - installed with apt-get, its desktop entry and AppStream entry are
#     valid, /usr/games/plix3d says its version, plays a golden case to the
#     recorded trace and screen, finds its window module (with no display:
#     the window's own line), and man 6 plix3d renders without a warning;
#   - python3-plix3d installed beside it, python3 run outside the checkout
#     imports plix3d from the package and plays a reset and a step;
#   - removed and purged, they leave nothing of them under /usr.
#
#   bash tools/package-check.sh
#
# It installs and removes the packages (through sudo when not root), so it
# stops at once on a machine where either is installed already.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PLIX_JOBS:-$(nproc)}
golden_case=tests/golden/cases/esc-in-end-of-round-wait
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
note() { echo "package-check: $*"; }
failures=0
fail() {
    echo "package-check: FAIL: $*" >&2
    failures=$((failures + 1))
}
packages=(plix3d python3-plix3d)

bash tools/install-deps.sh --package-check
for package in "${packages[@]}"; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed\|config-files"; then
        echo "package-check: $package is installed on this machine; this check installs and" \
            "removes its own build: remove it first (apt-get purge $package)" >&2
        exit 1
    fi
done

work=$(mktemp -d /tmp/plix3d-package.XXXXXX)
# Whatever stops the check, the packages it installed go again.
we_installed=0
cleanup() {
    local package
    for package in "${packages[@]}"; do
        if ((we_installed)) && dpkg-query -W "$package" >/dev/null 2>&1; then
            DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -qq "$package" >/dev/null 2>&1 || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

note "building the packages"
cmake --preset package -DPLIX_WERROR=ON >/dev/null
cmake --build --preset package -j"$jobs"
rm -f build/package/plix3d_*.deb build/package/python3-plix3d_*.deb
cpack --preset package >"$work/cpack.log" || {
    cat "$work/cpack.log" >&2
    exit 1
}
all_debs=()
for package in "${packages[@]}"; do
    debs=(build/package/"$package"_*.deb)
    [[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || {
        echo "package-check: cpack made no single ${package}_*.deb: ${debs[*]}" >&2
        exit 1
    }
    all_debs+=("${debs[0]}")
    note "${debs[0]}: $(stat -c %s "${debs[0]}") bytes, installed size $(dpkg-deb -f "${debs[0]}" Installed-Size) KiB"
    note "depends: $(dpkg-deb -f "${debs[0]}" Depends)"
done
deb=${all_debs[0]}
version=$(dpkg-deb -f "$deb" Version)

# Lintian's verdict: no error; every other tag shown, for the record.
note "lintian $(lintian --version | sed 's/^Lintian v//')"
if lintian --fail-on error --display-info --pedantic "${all_debs[@]}" >"$work/lintian" 2>&1; then
    note "lintian: no error in ${packages[*]}"
else
    fail "lintian finds errors"
fi
grep -v "running with root privileges" "$work/lintian" | sed 's/^/    /' || true

# The icons in the hicolor theme: the SVG, and the PNG sizes the build draws.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
grep -qx /usr/share/icons/hicolor/scalable/apps/plix3d.svg "$work/contents" ||
    fail "the package has no scalable icon"
for size in 16 24 32 48 64 128 256; do
    grep -qx "/usr/share/icons/hicolor/${size}x${size}/apps/plix3d.png" "$work/contents" ||
        fail "the package has no ${size}x${size} icon"
done

note "installing ${all_debs[*]}"
find /usr -name '*plix3d*' | sort >"$work/usr-before"
we_installed=1
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${all_debs[@]/#/./}" >"$work/install.log" 2>&1 || {
    cat "$work/install.log" >&2
    exit 1
}
dpkg-query -L "${packages[@]}" | sort >"$work/files"
for package in "${packages[@]}"; do
    note "installed $package: $(dpkg-query -W -f='${Installed-Size}' "$package") KiB in $(dpkg-query -L "$package" | wc -l) paths"
done

# The desktop's entries.
if desktop-file-validate /usr/share/applications/plix3d.desktop; then
    note "desktop-file-validate: plix3d.desktop is valid"
else
    fail "desktop-file-validate rejects plix3d.desktop"
fi
metainfo=(/usr/share/metainfo/*plix3d.metainfo.xml)
if [[ -f ${metainfo[0]} ]]; then
    appstreamcli validate --no-net "${metainfo[0]}" >"$work/appstream" 2>&1 ||
        fail "appstreamcli rejects ${metainfo[0]}: $(cat "$work/appstream")"
    note "appstreamcli: $(tail -1 "$work/appstream")"
else
    fail "no AppStream entry installed"
fi

# The PNG icons are of the size their folder names.
for icon in /usr/share/icons/hicolor/*x*/apps/plix3d.png; do
    [[ -f "$icon" ]] || continue
    size=$(basename "$(dirname "$(dirname "$icon")")")
    file -b "$icon" | grep -q "^PNG image data, ${size%x*} x ${size#*x}," ||
        fail "$icon is not a $size PNG: $(file -b "$icon")"
done

# The installed program (root's PATH has no /usr/games).
game=/usr/games/plix3d
[[ "$($game --version 2>&1)" == "plix3d $version" ]] ||
    fail "$game --version says '$($game --version 2>&1)', not 'plix3d $version'"

# A golden case from the installed program: the same trace and screen.
args=()
while read -r option value; do
    [[ -z "$option" || "$option" == \#* ]] && continue
    args+=("$option")
    [[ -n "$value" ]] && args+=("$value")
done <"$golden_case/args"
[[ -f "$golden_case/keys" ]] && args+=(--keys "$golden_case/keys")
status=0
$game --headless "${args[@]}" --trace "$work/trace.jsonl" --screenshot "$work/screen.png" \
    >/dev/null 2>"$work/golden.err" || status=$?
if ((status != 0)); then
    fail "the golden case $golden_case ends with status $status: $(cat "$work/golden.err")"
elif ! cmp -s "$work/trace.jsonl" "$golden_case/expected.jsonl"; then
    fail "the installed program's trace of $golden_case is not the recorded one"
elif ! cmp -s "$work/screen.png" "$golden_case/expected.png"; then
    fail "the installed program's screen of $golden_case is not the recorded one"
else
    note "golden case $(basename "$golden_case"): trace and screen as recorded"
fi

# A window run with no display: the module is found and loaded, and it is
# the window that says there is no display.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY $game >/dev/null 2>"$work/window.err" || status=$?
if ((status != 2)) || [[ "$(head -c 24 "$work/window.err")" != "plix3d: no display found" ]]; then
    fail "a window run with no display: status $status, $(cat "$work/window.err")"
else
    note "window module found: $(cat "$work/window.err")"
fi

# The manual page, from the installed package.
MANWIDTH=80 man --warnings 6 plix3d >"$work/man" 2>"$work/man.err" || fail "man 6 plix3d fails"
[[ -s "$work/man.err" ]] && fail "man 6 plix3d warns: $(head -3 "$work/man.err")"
grep -q -- "--headless" "$work/man" || fail "man 6 plix3d shows no --headless"
note "man 6 plix3d: $(wc -l <"$work/man") lines"

# The Python module from the installed package: Debian's python3 (the one
# the package depends on; another on the PATH reads its own folders) in a
# folder outside the checkout, with no PYTHONPATH, imports it from
# dist-packages, and a game takes a reset and a step. What the import byte-compiles the
# package's prerm removes with the rest.
status=0
(cd "$work" && env -u PYTHONPATH /usr/bin/python3 -c '
import plix3d
assert plix3d.__file__ == "/usr/lib/python3/dist-packages/plix3d/__init__.py", plix3d.__file__
env = plix3d.Env(level=1, observation="grid", seed=4320000)
obs, info = env.reset()
assert obs.shape == (51, 55), obs.shape
obs, reward, terminated, truncated, info = env.step(0)
print("reset and step: grid", obs.shape, "reward", reward)
') >"$work/python.out" 2>&1 || status=$?
if ((status != 0)); then
    fail "python3 -c 'import plix3d' from the installed package: status $status, $(tail -3 "$work/python.out")"
else
    note "python3-plix3d: $(cat "$work/python.out")"
fi

# Removed, then purged: none of their files left, nothing named after them
# under /usr that was not there before.
note "removing and purging ${packages[*]}"
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -qq "${packages[@]}" >"$work/remove.log" 2>&1 ||
    fail "apt-get remove fails: $(tail -3 "$work/remove.log")"
# A package without configuration files is gone once removed: apt-get then
# no longer knows it, and there is nothing to purge.
for package in "${packages[@]}"; do
    if dpkg-query -W "$package" >/dev/null 2>&1; then
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -qq "$package" >>"$work/remove.log" 2>&1 ||
            fail "apt-get purge $package fails: $(tail -3 "$work/remove.log")"
    fi
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -qv "not-installed"; then
        fail "after the purge dpkg still knows $package: $(dpkg-query -W -f='${Status}' "$package")"
    fi
done
while read -r path; do
    [[ -f "$path" || -L "$path" ]] && fail "left after the removal: $path"
done <"$work/files"
find /usr -name '*plix3d*' | sort >"$work/usr-after"
if ! diff -u "$work/usr-before" "$work/usr-after" >"$work/usr-diff"; then
    fail "under /usr after the purge: $(grep '^+/' "$work/usr-diff" | tr '\n' ' ')"
else
    note "removed cleanly"
fi

if ((failures > 0)); then
    echo "package-check: $failures check(s) failed" >&2
    exit 1
fi
note "all checks passed"
