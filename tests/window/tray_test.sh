#!/usr/bin/env bash
# Minimising to the notification area in the real window, under a window
# manager (openbox) with a tray host (trayer) and without one: with
# "Minimalizovať do Tray" on, Alt+Right hides the window and docks an icon;
# one left click on it, "Obnoviť" in its menu or a second start brings the
# window back for good, the focus where it was, and removes the icon; the
# menu's "Koniec" ends the program and removes it. Without a notification
# area the window is never hidden.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"

[ $# -eq 1 ] || fail "usage: $0 <path of brevalo>"
need_tools Xvfb xdotool xprop xwininfo trayer openbox cmp

WORK="$(mktemp -d)"
export XDG_STATE_HOME="$WORK/state"
TRAY_PID=""
WM_PID=""
stop_pid() {
    if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}
stop_tray() {
    stop_pid "$TRAY_PID"
    TRAY_PID=""
}
# The hosts go first; the test's status must reach cleanup, which ends with
# it, and nothing on the way may stop the clean-up (errexit holds in traps).
on_exit() {
    local rc=$?
    set +e
    stop_tray
    stop_pid "$WM_PID"
    (exit "$rc")
    cleanup
}
trap on_exit EXIT
trap 'exit 130' INT TERM

# The programs' socket (what a second start reaches) in a folder of this
# test's own: other window tests remove sockets of theirs meanwhile.
export TMPDIR="$WORK/tmp"
mkdir -p "$TMPDIR"

D="$WORK/run/DATA"
mkdir -p "$D"
printf 'A\r\n' >"$D/ALIAS"
printf '1' >"$D/NASTAV1.ANO"
printf '0 1' >"$D/NASTAV.ANO" # "Minimalizovať do Tray" on
printf 'r1\r\n' >"$D/velpar1.txt"

map_state() { xwininfo -id "$WIN" | sed -n 's/^ *Map State: *//p'; }
# The program's icon docked in the tray host's panel, or nothing.
tray_icon() {
    local panel
    panel="$(xdotool search --name '^panel$' 2>/dev/null | head -n 1)"
    [ -n "$panel" ] || return 0
    xwininfo -id "$panel" -tree 2>/dev/null | awk '/"brevalo": \("brevalo"/{print $1}' | head -n 1
}
wait_for_icon() {
    local _
    for _ in $(seq 1 100); do
        ICON="$(tray_icon)"
        [ -n "$ICON" ] && { ok "the icon $ICON is docked"; return 0; }
        sleep 0.05
    done
    fail "no icon in the notification area"
}
wait_for_no_icon() {
    local _
    for _ in $(seq 1 100); do
        [ -z "$(tray_icon)" ] && { ok "no icon in the notification area"; return 0; }
        sleep 0.05
    done
    fail "the icon is still there"
}
# Minimise from the field at x $1 of the top row (the key field unless told).
minimise() {
    focus_window
    xdotool mousemove --window "$WIN" "${1:-30}" 14 click 1
    xdotool key alt+Right
}
to_tray() {
    minimise "$@"
    wait_until_prints map_state IsUnMapped "minimised with the option on"
    wait_for_icon
}
# Back, the icon gone, and still so a second later: the window manager's
# late report of the old minimised state must not hide it again.
expect_restored() {
    wait_until_prints map_state IsViewable "$1"
    wait_for_no_icon
    local _
    for _ in $(seq 1 10); do
        sleep 0.1
        [ "$(map_state)" = IsViewable ] || fail "$1: the window hid again"
        [ -z "$(tray_icon)" ] || fail "$1: a new icon docked"
    done
    ok "$1: the window stays"
}
second_start() {
    local prog status=0
    prog="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
    (cd "$WORK/run" && QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 timeout 20 "$prog") >"$WORK/second.log" 2>&1 ||
        status=$?
    [ "$status" -eq 0 ] || { cat "$WORK/second.log" >&2; fail "the second start ended with status $status"; }
}

start_xvfb
openbox >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "openbox did not start"
ok "openbox runs"
trayer --edge top --align right --widthtype pixel --width 100 --heighttype pixel --height 32 \
    >"$WORK/trayer.log" 2>&1 &
TRAY_PID=$!
for _ in $(seq 1 100); do
    [ -n "$(xdotool search --name '^panel$' 2>/dev/null)" ] && break
    sleep 0.05
done
[ -n "$(xdotool search --name '^panel$' 2>/dev/null)" ] || fail "the tray host did not start"
ok "tray host runs"

start_program "$1"
wait_for_window

# ---- minimise: hidden, and an icon docked; one left click on the icon
#      brings the window back and removes the icon. The window manager's
#      late report does not come every time: several rounds.
for round in 1 2 3 4; do
    to_tray
    xdotool mousemove --window "$ICON" 10 10 click 1
    expect_restored "round $round: one left click on the icon"
done

# ---- "Obnoviť" (the menu's first item)
for round in 1 2; do
    to_tray
    xdotool mousemove --window "$ICON" 10 10 click 3
    # The menu takes its time to show on a loaded machine; keys sent
    # before it does go elsewhere.
    sleep 1.5
    xdotool key Down Return
    expect_restored "round $round: \"Obnoviť\" in the icon's menu"
done

# ---- a second start; minimised from the text field, whose focus the
#      window keeps: the next letter and Enter add a record without a key
for round in 1 2; do
    to_tray 150
    second_start "$1"
    expect_restored "round $round: a second start"
done
xdotool type t
xdotool key Return
printf '                 - t\r\nr1\r\n' >"$WORK/want"
wait_for_bytes "$D/velpar1.txt" "$WORK/want" "the letter typed after the restore went to the text field"

# ---- again; the right button's menu, and "Koniec" (its second item)
to_tray
xdotool mousemove --window "$ICON" 10 10 click 3
sleep 1.5
xdotool key Down Down Return
expect_end "\"Koniec\" in the icon's menu"
wait_for_no_icon

# ---- without a notification area the window is not hidden: it stays
#      minimised where the window manager keeps it (iconic, not withdrawn)
wm_state() { xprop -id "$WIN" WM_STATE 2>/dev/null | sed -n 's/^[[:space:]]*window state: *//p'; }
stop_tray
start_program "$1"
wait_for_window
minimise
sleep 1
[ "$(wm_state)" = Iconic ] || fail "minimised without a notification area, the window is '$(wm_state)', not iconic"
ok "without a notification area the window stays minimised, not hidden"
xdotool windowactivate --sync "$WIN" 2>/dev/null || xdotool windowactivate "$WIN"
wait_until_prints map_state IsViewable "the minimised window brought back by the window manager"
escape_ends_program
