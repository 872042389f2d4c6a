#!/usr/bin/env bash
# brevalo.exe under Wine on a private Xvfb, started in an empty folder as a
# double-click in Explorer starts it in its own: it makes DATA there, a
# record typed into the two top fields and added with Enter is written at
# once as Windows-1250 bytes with CR LF, and Escape ends it.
# Usage: wine_window_test.sh <path of brevalo.exe>   (WINEPREFIX: the prefix to use)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../window/common.sh
. "$here/../window/common.sh"

[ $# -eq 1 ] || fail "usage: $0 <path of brevalo.exe>"
need_tools wine Xvfb xkbcomp xdotool xprop xwininfo xxd cmp iconv
exe="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
[ -f "$exe" ] || fail "no $exe"

make_work_dir
export WINEPREFIX="${WINEPREFIX:-$WORK/wine}" WINEDEBUG=-all
# The typed letters reach Wine in the locale's encoding: UTF-8 has the
# carons too (a minimal system's C locale has Latin-1 only).
export LC_ALL=C.UTF-8

# Every Slovak letter with a diacritic on spare keys, both cases, before
# Wine reads the keymap. Not on F13..F24 as for the Linux window tests:
# Wine takes those keys for function keys whatever they carry.
load_slovak_keys_for_wine() {
    local keys=(I147 I148 I149 I150 I151 I152 I153 I154 I155 I156 I157 I158 I159)
    local letters=("lcaron Lcaron" "scaron Scaron" "ccaron Ccaron" "tcaron Tcaron" "zcaron Zcaron"
        "yacute Yacute" "aacute Aacute" "iacute Iacute" "eacute Eacute" "uacute Uacute"
        "adiaeresis Adiaeresis" "ocircumflex Ocircumflex" "ncaron Ncaron")
    local i symbols=""
    for i in "${!keys[@]}"; do
        set -- ${letters[$i]}
        symbols+="        replace key <${keys[$i]}> { type = \"TWO_LEVEL\", [ $1, $2 ] };"$'\n'
    done
    cat >"$WORK/sk.xkb" <<XKB
xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types    { include "complete" };
    xkb_compat   { include "complete" };
    xkb_symbols  {
        include "pc+us+inet(evdev)"
$symbols    };
    xkb_geometry { include "pc(pc105)" };
};
XKB
    xkbcomp -w 0 "$WORK/sk.xkb" "$DISPLAY" >"$WORK/xkbcomp.log" 2>&1 ||
        { cat "$WORK/xkbcomp.log" >&2; fail "could not load the keymap with Slovak letters"; }
    xkbcomp -xkb "$DISPLAY" "$WORK/now.xkb" >/dev/null 2>&1 || fail "could not read the keymap back"
    grep -q 'Ncaron' "$WORK/now.xkb" || fail "the keymap with Slovak letters did not take"
    ok "keymap with Slovak letters loaded"
}

start_xvfb
load_slovak_keys_for_wine

# Copied into the empty folder and started from there, the way the old
# program stood beside its DATA.
mkdir -p "$WORK/run"
cp "$exe" "$WORK/run/brevalo.exe"
(
    cd "$WORK/run" || exit 1
    unset QT_QPA_PLATFORM
    exec wine brevalo.exe
) >"$WORK/program.log" 2>&1 &
APP_PID=$!
wait_for_window

D="$WORK/run/DATA"
[ -f "$D/velpar1.txt" ] || fail "DATA/velpar1.txt was not created beside brevalo.exe"
[ ! -s "$D/velpar1.txt" ] || fail "DATA/velpar1.txt is not empty at the start"
printf 'Velpar1\r\n' >"$WORK/alias"
expect_bytes "$D/ALIAS" "$WORK/alias" "group names"

key='abc'
# Every Slovak letter with a diacritic, both cases: each must survive the
# typing and the conversion to Windows-1250.
text='ľščťžýáíéúäôň ĽŠČŤŽÝÁÍÉÚÄÔŇ'
# Edit1 (key) at 0,4 72x21; Edit2 (text) at 79,4 242x21.
xdotool mousemove --window "$WIN" 30 14 click 1
type_text "$key"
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
wait_for_bytes "$D/velpar1.txt" "$WORK/want" "the added record"

for f in "$D"/*; do
    case "${f##*/}" in
    velpar1.txt | ALIAS | NASTAV1.ANO | NASTAV.ANO | brevalo.lock) ;;
    *) fail "unexpected file in DATA/: ${f##*/}" ;;
    esac
done
ok "DATA/ holds nothing else (no temporary file left)"

escape_ends_program
expect_bytes "$D/velpar1.txt" "$WORK/want" "the record after the end"
