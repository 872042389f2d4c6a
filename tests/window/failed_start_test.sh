#!/usr/bin/env bash
# A start-up that cannot prepare its data directory (a plain file named DATA
# stands in its place) shows the error in a message box, and the program
# ends once the box is answered, without touching the file.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"

[ $# -eq 1 ] || fail "usage: $0 <path of brevalo>"
need_tools Xvfb xdotool xwininfo cmp

make_work_dir

mkdir -p "$WORK/run"
printf 'not a directory' >"$WORK/run/DATA"
cp "$WORK/run/DATA" "$WORK/data.before"

start_xvfb
start_program "$1"
wait_for_window # the message box carries the application's title

info="$(xwininfo -id "$WIN")"
width="$(echo "$info" | sed -n 's/^ *Width: *//p')"
height="$(echo "$info" | sed -n 's/^ *Height: *//p')"
[ "${width}x${height}" != 691x256 ] || fail "the main window was shown instead of the message"
ok "a ${width}x${height} message window is shown, not the main window"

focus_window
xdotool key Return
expect_end "answering the message"

cmp -s "$WORK/run/DATA" "$WORK/data.before" || fail "the file named DATA was changed"
ok "the file named DATA is unchanged"
