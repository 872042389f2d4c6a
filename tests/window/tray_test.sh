#!/usr/bin/env bash
# Minimising to the notification area in the real window, with a tray host
# (trayer) and without one: with "Minimalizovať do Tray" on, Alt+Right hides
# the window and docks an icon; a left click on it brings the window back and
# removes it; its right-click menu's "Koniec" ends the program and removes
# it. Without a notification area the window is never hidden.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"

[ $# -eq 1 ] || fail "usage: $0 <path of brevalo>"
need_tools Xvfb xdotool xprop xwininfo trayer

WORK="$(mktemp -d)"
TRAY_PID=""
stop_tray() {
    if [ -n "$TRAY_PID" ] && kill -0 "$TRAY_PID" 2>/dev/null; then
        kill "$TRAY_PID" 2>/dev/null || true
        wait "$TRAY_PID" 2>/dev/null || true
    fi
    TRAY_PID=""
}
trap 'stop_tray; cleanup' EXIT
trap 'exit 130' INT TERM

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
minimise() {
    focus_window
    xdotool mousemove --window "$WIN" 30 14 click 1 # into the key field
    xdotool key alt+Right
}

start_xvfb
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

# ---- minimise: hidden, and an icon docked
minimise
wait_until_prints map_state IsUnMapped "minimised with the option on"
wait_for_icon

# ---- a left click on the icon: the window is back, the icon gone
xdotool mousemove --window "$ICON" 10 10 click 1
wait_until_prints map_state IsViewable "a left click on the icon"
wait_for_no_icon

# ---- again; the right button's menu, and "Koniec" (its second item)
minimise
wait_until_prints map_state IsUnMapped "minimised again"
wait_for_icon
xdotool mousemove --window "$ICON" 10 10 click 3
sleep 0.5
xdotool key Down Down Return
expect_end "\"Koniec\" in the icon's menu"
wait_for_no_icon

# ---- without a notification area the window is not hidden
stop_tray
start_program "$1"
wait_for_window
minimise
sleep 1
[ "$(map_state)" = IsViewable ] || fail "minimised without a notification area, the window went: $(map_state)"
ok "without a notification area the window stays"
escape_ends_program
