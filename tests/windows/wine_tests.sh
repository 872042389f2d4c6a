#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: the unit, data folder, form
# library and form tests headless (Qt's offscreen platform, with a private
# Xvfb only for Wine's own hidden windows), then the window test of
# brevalo.exe. Ends with "N passed, N failed" (test programs and the window test).
# Usage: wine_tests.sh <test build dir> <brevalo.exe>   (WINEPREFIX: the prefix)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../window/common.sh
. "$here/../window/common.sh"

[ $# -eq 2 ] || fail "usage: $0 <test build dir> <brevalo.exe>"
bin="$1/tests/windows"
exe="$2"
need_tools wine Xvfb xprop

make_work_dir
export WINEPREFIX="${WINEPREFIX:-$WORK/wine}" WINEDEBUG=-all
# Wine names files on Linux, and reads typed letters, in the locale's
# encoding: UTF-8 (which the C library always has), so that every Windows
# name and every Slovak letter has one.
export LC_ALL=C.UTF-8
# No Mono or Gecko to offer: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX"
    wineboot -i >"$WORK/wineboot.log" 2>&1 || { cat "$WORK/wineboot.log" >&2; fail "wineboot failed"; }
    wineserver -w
fi
start_xvfb

# Wine's CompareStringEx sorts the Slovak "ch" as c and h, where Windows
# (and ICU on Linux) put it after h: those two checks are Windows' to pass.
wine_lacks="Collation.SlovakOrderSpaceFirstCaseIgnored:CompareSlovak.SlovakOrder"
# Qt's offscreen platform has no fonts on Windows: the checks of drawn
# letters and of the fonts' names are left to the window test and Linux.
no_fonts="FormTest.StartingStatesOfButtonsAndFonts:Legibility.*:Import.LeavingShowsOnlyTheSearchLabel"

passed=0
failed=0
run_suite() { # name, extra gtest arguments...
    local name="$1"
    shift
    echo "---- $name under Wine"
    (cd "$WORK" && QT_QPA_PLATFORM=offscreen timeout 900 wine "$bin/$name.exe" "$@") >"$WORK/$name.log" 2>&1
    local rc=$?
    grep -E '^\[  (PASSED|FAILED|SKIPPED) |^\[==========\] [0-9]+ tests' "$WORK/$name.log"
    if [ $rc -eq 0 ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $name ended with $rc" >&2
        tail -n 60 "$WORK/$name.log" >&2
    fi
}

run_suite unit_tests --gtest_filter="-$wine_lacks"
echo "(left to Windows: $wine_lacks)"
run_suite core_tests
run_suite platform_tests
run_suite form_tests --gtest_filter="-$no_fonts"
echo "(left to a screen: $no_fonts)"

echo "---- the window test under Wine"
if "$here/wine_window_test.sh" "$exe"; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
fi

# Nothing of Wine's left running: its server would hold the folders (and
# a chroot's mounts) it was started in.
timeout 30 wineserver -w || wineserver -k || true

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
