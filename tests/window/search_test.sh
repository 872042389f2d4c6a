#!/usr/bin/env bash
# A Slovak search typed into the edit line of the real window. The number
# of found lines is read off the strip: hovering over the result list grows
# it, and the window with it, until exactly the found lines show (3, 4 or 5
# of them: 14, 29 or 44 pixels taller); moving onto the main list shrinks
# both back.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"

[ $# -eq 1 ] || fail "usage: $0 <path of brevalo>"
need_tools Xvfb xkbcomp xdotool xprop xwininfo cmp iconv

make_work_dir

# Three groups; "žil" finds Žilina, zilina and ŽILINA in all three, and
# "in" finds Trenčín too.
mkdir -p "$WORK/run/DATA"
cp1250() { iconv -f UTF-8 -t CP1250; }
printf 'Práca\r\nDoma\r\nVýlety\r\n' | cp1250 >"$WORK/run/DATA/ALIAS"
printf ' peter           - Žilina\r\n jana            - Zvolen\r\n' | cp1250 >"$WORK/run/DATA/velpar1.txt"
printf ' vlak            - zilina\r\n' | cp1250 >"$WORK/run/DATA/velpar2.txt"
printf ' hrad            - ŽILINA\r\n most            - Trenčín\r\n' | cp1250 >"$WORK/run/DATA/velpar3.txt"
printf '1' >"$WORK/run/DATA/NASTAV1.ANO"
printf '0 0' >"$WORK/run/DATA/NASTAV.ANO"

start_xvfb
load_slovak_keys
start_program "$1"
wait_for_window

client_height() { xwininfo -id "$WIN" | sed -n 's/^ *Height: *//p'; }
wait_for_height() { wait_until_prints client_height "$1" "$2: the window's height"; }
search_for() {
    # The edit line at 230,198; Ctrl+A selects what it holds.
    xdotool mousemove --window "$WIN" 300 208 click 1
    xdotool key ctrl+a
    type_text "$1"
    sleep 0.2
}

focus_window
search_for "žil"
xdotool mousemove --window "$WIN" 300 235
wait_for_height 270 "3 found for 'žil'"
xdotool mousemove --window "$WIN" 300 100
wait_for_height 255 "back after leaving the results"

search_for "in"
xdotool mousemove --window "$WIN" 300 235
wait_for_height 285 "4 found for 'in'"
xdotool mousemove --window "$WIN" 300 100
wait_for_height 255 "back again"

# Escape in the edit line only leaves it; from the main list it ends.
xdotool click 1
escape_ends_program
