#!/usr/bin/env bash
# A record typed into the two top fields and added with Enter is written at
# once to the first group's file: padded key, " - ", text in Windows-1250, CR LF.
# Shortcut keys pressed on the way change neither field.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"

[ $# -eq 1 ] || fail "usage: $0 <path of brevalo>"
need_tools Xvfb xkbcomp xdotool xprop xwininfo xxd cmp iconv

make_work_dir

key='abc'
# Every Slovak letter with a diacritic, both cases: each must survive the
# typing and the Windows-1250 conversion.
text='ľščťžýáíéúäôň ĽŠČŤŽÝÁÍÉÚÄÔŇ'

start_xvfb
load_slovak_keys
start_program "$1"
wait_for_window

D="$WORK/run/DATA"
[ -f "$D/velpar1.txt" ] || fail "DATA/velpar1.txt was not created"
[ ! -s "$D/velpar1.txt" ] || fail "DATA/velpar1.txt is not empty at the start"
ok "the first group starts empty"

# Edit1 (key) at 0,4 72x21; Edit2 (text) at 79,4 242x21.
xdotool mousemove --window "$WIN" 30 14 click 1
type_text "$key"
# Shortcut keys leave the key as it is: Ctrl+U, Ctrl+D and Ctrl+K are
# editing commands of X11 line edits, and Alt+X presses no button.
xdotool key ctrl+u ctrl+d ctrl+k alt+x
xdotool mousemove --window "$WIN" 200 14 click 1
type_text "$text"
xdotool key Return
echo "typed key '$key' and text '$text', pressed Return"

# One space, the key padded to its 15 places, " - ", the text; CR LF.
printf ' %-15s - %s\r\n' "$key" "$text" | iconv -f UTF-8 -t CP1250 >"$WORK/want"
for _ in $(seq 1 100); do
    [ -s "$D/velpar1.txt" ] && break
    sleep 0.1
done
[ -s "$D/velpar1.txt" ] || fail "DATA/velpar1.txt stayed empty after Return"
# The file is written in one go; give a partial write a moment to finish.
for _ in $(seq 1 20); do
    cmp -s "$D/velpar1.txt" "$WORK/want" && break
    sleep 0.1
done
expect_bytes "$D/velpar1.txt" "$WORK/want" "the added record"

escape_ends_program

# Nothing more was written on the way out.
expect_bytes "$D/velpar1.txt" "$WORK/want" "the record after the end"
