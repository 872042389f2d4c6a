#!/usr/bin/env bash
# The edit line and the group commands in the real window: the first start
# offers "Velpar1" for renaming; a double-clicked record is changed in place;
# a new group is named; a middle group is deleted with its records and the
# files after it are renumbered.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"

[ $# -eq 1 ] || fail "usage: $0 <path of brevalo>"
need_tools Xvfb xdotool xprop xwininfo xxd cmp

make_work_dir

start_xvfb
start_program "$1"
wait_for_window
D="$WORK/run/DATA"

icon_name() { xprop -id "$WIN" _NET_WM_ICON_NAME | sed -n 's/^[^"]*"\(.*\)"$/\1/p'; }
wait_for_icon_name() { wait_until_prints icon_name "$1" "the title"; }
# A record through the top fields: key field at 0,4, text field at 79,4.
# The key of the record before stays in its field: Ctrl+A selects it.
add_record() {
    xdotool mousemove --window "$WIN" 30 14 click 1
    xdotool key ctrl+a
    type_text "$1"
    xdotool mousemove --window "$WIN" 200 14 click 1
    type_text "$2"
    xdotool key Return
}

# ---- the first start: the first tick offers "Velpar1", selected, for a new name
focus_window
sleep 0.3
type_text "Prva"
xdotool key Return
printf 'Prva\r\n' >"$WORK/want"
wait_for_bytes "$D/ALIAS" "$WORK/want" "the first group renamed"
wait_for_icon_name "Prva - $CAPTION"

add_record a one
add_record b two
add_record c three
printf ' a               - one\r\n b               - two\r\n c               - three\r\n' >"$WORK/want"
wait_for_bytes "$D/velpar1.txt" "$WORK/want" "three records"

# ---- double-click the second record (main list at 0,32, lines 15 high),
#      replace it, Enter: the new line stands in the old one's place
xdotool mousemove --window "$WIN" 100 56 click --repeat 2 --delay 80 1
sleep 0.2
type_text " z               - changed"
xdotool key Return
printf ' a               - one\r\n z               - changed\r\n c               - three\r\n' >"$WORK/want"
wait_for_bytes "$D/velpar1.txt" "$WORK/want" "the edited record in its old place"

# ---- "Vytvor novú skupinu" (561,190): named in the edit line
for name in Druha Tretia; do
    xdotool mousemove --window "$WIN" 569 198 click 1
    sleep 0.2
    type_text "$name"
    xdotool key Return
    sleep 0.2
done
printf 'Prva\r\nDruha\r\nTretia\r\n' >"$WORK/want"
wait_for_bytes "$D/ALIAS" "$WORK/want" "two new groups"
wait_for_icon_name "Tretia - $CAPTION"
add_record e five
printf ' e               - five\r\n' >"$WORK/want"
wait_for_bytes "$D/velpar3.txt" "$WORK/want" "a record in the third group"

# ---- delete the middle group (group list at 554,32, lines 12 high) with
#      "Vymaž skupinu" (578,190) and Enter on "Áno"
xdotool mousemove --window "$WIN" 600 52 click 1
printf '2\r\n' >"$WORK/want"
wait_for_bytes "$D/NASTAV1.ANO" "$WORK/want" "the middle group chosen"
xdotool mousemove --window "$WIN" 586 198 click 1
sleep 0.2
xdotool key Return
printf 'Prva\r\nTretia\r\n' >"$WORK/want"
wait_for_bytes "$D/ALIAS" "$WORK/want" "the middle group deleted"
printf ' e               - five\r\n' >"$WORK/want"
expect_bytes "$D/velpar2.txt" "$WORK/want" "the third group renumbered"
[ ! -e "$D/velpar3.txt" ] || fail "velpar3.txt is still there"
ok "no velpar3.txt"
wait_for_icon_name "Tretia - $CAPTION"

xdotool mousemove --window "$WIN" 300 150 click 1
escape_ends_program
