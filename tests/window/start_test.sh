#!/usr/bin/env bash
# First start in an empty directory: the data files it creates, the window's
# names and size, that it draws, and that Escape ends it cleanly.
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

# ---- the files of a first start
D="$WORK/run/DATA"
[ -d "$D" ] || fail "DATA/ was not created"
: >"$WORK/empty"
expect_bytes "$D/velpar1.txt" "$WORK/empty" "empty first group"
printf 'Velpar1\r\n' >"$WORK/alias"
expect_bytes "$D/ALIAS" "$WORK/alias" "group names"
printf '1' >"$WORK/nastav1"
expect_bytes "$D/NASTAV1.ANO" "$WORK/nastav1" "window option"
printf '1 1' >"$WORK/nastav"
expect_bytes "$D/NASTAV.ANO" "$WORK/nastav" "window options"
for f in "$D"/* "$D"/.[!.]*; do
    [ -e "$f" ] || continue
    case "${f##*/}" in
    velpar1.txt | ALIAS | NASTAV1.ANO | NASTAV.ANO) ;;
    brevalo.lock) ;; # held while the program runs
    *) fail "unexpected file in DATA/: ${f##*/}" ;;
    esac
done
ok "DATA/ holds nothing else"

# ---- window names
props="$(xprop -id "$WIN" WM_NAME _NET_WM_NAME WM_ICON_NAME _NET_WM_ICON_NAME)"
echo "$props"
prop_value() { # the quoted value of property $1, or nothing
    echo "$props" | sed -n "s/^$1([A-Z0-9_]*) = \"\\(.*\\)\"\$/\\1/p"
}
[ "$(prop_value WM_NAME)" = "$CAPTION" ] || fail "WM_NAME is not '$CAPTION'"
ok "WM_NAME is '$CAPTION'"
[ "$(prop_value _NET_WM_NAME)" = "$CAPTION" ] || fail "_NET_WM_NAME is not '$CAPTION'"
ok "_NET_WM_NAME is '$CAPTION'"
icon="Velpar1 - $CAPTION"
[ "$(prop_value _NET_WM_ICON_NAME)" = "$icon" ] || fail "_NET_WM_ICON_NAME is not '$icon'"
ok "_NET_WM_ICON_NAME is '$icon'"

# ---- client size
info="$(xwininfo -id "$WIN")"
width="$(echo "$info" | sed -n 's/^ *Width: *//p')"
height="$(echo "$info" | sed -n 's/^ *Height: *//p')"
if [ "$width" != 691 ] || [ "$height" != 256 ]; then
    fail "client size is ${width}x${height}, not 691x256"
fi
ok "client size is 691x256"

# ---- it can be drawn
if command -v import >/dev/null 2>&1; then
    import -window "$WIN" "$WORK/shot.png" || fail "import could not take a screenshot"
    [ -s "$WORK/shot.png" ] || fail "the screenshot is empty"
    ok "screenshot taken ($(stat -c %s "$WORK/shot.png") bytes)"
    if [ -n "${BREVALO_SHOT_DIR:-}" ]; then
        mkdir -p "$BREVALO_SHOT_DIR"
        cp "$WORK/shot.png" "$BREVALO_SHOT_DIR/start.png"
        echo "screenshot kept at $BREVALO_SHOT_DIR/start.png"
    fi
else
    echo "skip: no ImageMagick 'import', no screenshot taken"
fi

# ---- "Vzdy navrchu" off: the same window keeps its icon name, the option
#      is stored, and the keyboard still reaches the form
xdotool mousemove --window "$WIN" 585 11 click 1
for _ in $(seq 1 50); do
    [ "$(cat "$D/NASTAV.ANO")" = "0 1" ] && break
    sleep 0.1
done
printf '0 1' >"$WORK/nastav"
expect_bytes "$D/NASTAV.ANO" "$WORK/nastav" "window options after the click"
[ "$(xdotool search --name "^$CAPTION\$" | head -1)" = "$WIN" ] || fail "the window was replaced by another"
props="$(xprop -id "$WIN" _NET_WM_ICON_NAME 2>/dev/null || true)"
[ "$(prop_value _NET_WM_ICON_NAME)" = "$icon" ] || fail "_NET_WM_ICON_NAME lost after the click"
ok "same window, icon name kept"

# ---- Escape ends the program; the main list is a harmless place to click
xdotool mousemove --window "$WIN" 300 100 click 1
escape_ends_program
