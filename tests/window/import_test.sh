#!/usr/bin/env bash
# Import in the real window: "Import dát" turns the window into a browser
# that grows to its full height; a folder opened from the keyboard, a UTF-8
# file chosen with the mouse, two of its lines checked and imported into the
# group; Escape turns the window back.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"

[ $# -eq 1 ] || fail "usage: $0 <path of brevalo>"
need_tools Xvfb xdotool xprop xwininfo xxd cmp

make_work_dir

D="$WORK/run/DATA"
mkdir -p "$D" "$WORK/run/texty"
printf 'A\r\n' >"$D/ALIAS"
printf '1' >"$D/NASTAV1.ANO"
printf '1 1' >"$D/NASTAV.ANO"
printf 'r1\r\nr2\r\nr3\r\nr4\r\nr5\r\n' >"$D/velpar1.txt"
# "šípka", "alfa", "beta" in UTF-8, as an editor here writes them.
printf '\xc5\xa1\xc3\xadpka\nalfa\nbeta\n' >"$WORK/run/texty/subor.txt"

start_xvfb
start_program "$1"
wait_for_window
focus_window

client_height() { xwininfo -id "$WIN" | sed -n 's/^ *Height: *//p'; }
wait_for_height() { wait_until_prints client_height "$1" "$2: the window's height"; }

# ---- "Import dát" (538,32): the browser grows with the window to 322 (294 inside)
xdotool mousemove --window "$WIN" 546 40 click 1
wait_for_height 294 "import mode"

# ---- the directory list (120,221): its last line is the folder "texty";
#      Enter opens it
xdotool mousemove --window "$WIN" 200 226 click 1
xdotool key End Return
sleep 0.3
# ---- the file list (408,221): its first line is subor.txt
xdotool mousemove --window "$WIN" 460 228 click 1
sleep 0.3
# ---- the main list (0,32) holds alfa, beta, šípka: check the first and the
#      last with Space, then "Importuj označené do označenej skupiny." (192,190)
xdotool mousemove --window "$WIN" 100 40 click 1
xdotool key space Down Down space
sleep 0.2
xdotool mousemove --window "$WIN" 252 206 click 1
printf 'r1\r\nr2\r\nr3\r\nr4\r\nr5\r\nalfa\r\n\x9a\xedpka\r\n' >"$WORK/want"
wait_for_bytes "$D/velpar1.txt" "$WORK/want" "two lines imported, in Windows-1250"

# ---- Escape leaves import mode; the window shrinks back
xdotool key Escape
wait_for_height 256 "back to the groups"
kill -0 "$APP_PID" 2>/dev/null || fail "Escape in import mode ended the program"
ok "the program goes on"

xdotool mousemove --window "$WIN" 300 150 click 1
escape_ends_program
